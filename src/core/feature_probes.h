// Feature probes of the PPD and the ticket, defaults of two host print-settings keys, the
// administrator's secret keys, and the ticket write that stores a value in its stored form.
#pragma once

#include <cstdint>

#include "cf/string.h"
#include "store/ticket.h"

struct ZTSession;

// ---- probes (false without a PPD or print settings)

// The PPD's "Combination" has a choice keyed exactly "2in1".
bool bIsProvided2in1Argument(ZTSession* session);
// The ticket holds a string under "Fold".
bool bIsProvidedFoldArgument(ZTSession* session);
// The print settings hold a string under "WaterMarkEnable" / "FormEnable".
bool bIsProvidedWMarkArgument(ZTSession* session);
bool bIsProvidedFormArgument(ZTSession* session);

// ---- print-settings defaults

struct PmDefault {
  char key[64];
  int32_t value;  // -1 ends the table
};
inline constexpr int32_t iNumOfPmDefault = 3;
extern const PmDefault stPmDefault[iNumOfPmDefault];

// *out is -1 unless the key is one of the table's, matched exactly and in full.
bool bGetPMTicketDefault(const char* key, int32_t* out);

// ---- PPD texts

// The PPD's nickname; null without a PPD or nickname.
cf::Ref<cf::String> CreateNickNameCFStringFromPPDArgument(ZTSession* session);

// ---- administrator's secret keys (administrator preferences of this model and queue)

// The decoded "CustomAESKeyInfo" when "CustomAESEnable" is "True" (any case); null otherwise,
// which means the built-in cipher key is used.
cf::Ref<cf::String> MyCopyCustomEncryptionKeyArgument(ZTSession* session);
// The decoded "AcquireCommunity" (the SNMP read community the administrator set), or null.
cf::Ref<cf::String> MyCopyCommunityKeyArgument(ZTSession* session);

// Stores the value under the key; with encrypt, its stored form (with the custom key above),
// and nothing at all when encoding fails. Always 0.
int32_t MyTicketSetKeyValueArgument(ZTDictionaryRef store, const void* ignored, const cf::String* key,
                                    const cf::String* value, bool encrypt, ZTSession* session);
