// The administrator's secret keys, kept in their stored form in the administrator preferences of
// this model and queue, and the ticket write that stores a value in its stored form.
#pragma once

#include <cstdint>

#include "cf/string.h"
#include "store/ticket.h"

struct ZTSession;

// The decoded "CustomAESKeyInfo" when "CustomAESEnable" is "True" (any case); null otherwise,
// which means the built-in cipher key is used.
cf::Ref<cf::String> MyCopyCustomEncryptionKeyArgument(ZTSession* session);
// The decoded "AcquireCommunity" (the SNMP read community the administrator set), or null.
cf::Ref<cf::String> MyCopyCommunityKeyArgument(ZTSession* session);

// Stores the value under the key; with encrypt, its stored form (with the custom key above),
// and nothing at all when encoding fails. Always 0.
int32_t MyTicketSetKeyValueArgument(ZTDictionaryRef store, const void* ignored, const cf::String* key,
                                    const cf::String* value, bool encrypt, ZTSession* session);
