// Feature probes of the PPD and the ticket, defaults of two host print-settings keys and the
// PPD's nickname.
#pragma once

#include <cstdint>

#include "cf/string.h"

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
