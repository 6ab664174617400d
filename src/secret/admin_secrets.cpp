/*
 * Reads two secrets from the administrator preferences and writes ticket values, encoded on
 * request. Both getters need a product name and a queue name, load the administrator dictionary
 * and go through decodeAdminValue. The ticket write asks for the custom key each time it encodes a
 * value.
 */
#include "secret/admin_secrets.h"

#include "cf/dictionary.h"
#include "core/core_context.h"
#include "secret/secret_field.h"
#include "store/preferences.h"

namespace {

// The administrator's stored value of a key, decoded; null when absent or undecodable.
cf::Ref<cf::String> decodeAdminValue(ZTSession* session, const cf::Dictionary* admin, const char* key) {
  auto* stored = admin ? admin->getAs<cf::String>(key) : nullptr;
  if (!stored) return nullptr;
  cf::Ref<cf::String> plain = MyCFStringCreateCopyWithDecodeArgument(cf::str(key).get(), stored, nullptr, session);
  // An empty result counts as a failed decode, so callers need to test only for null.
  return plain && !plain->empty() ? plain : nullptr;
}

}  // namespace

// The switch is checked before the key is decoded, so a stored key that is switched off, or has no
// switch at all, gives null.
cf::Ref<cf::String> MyCopyCustomEncryptionKeyArgument(ZTSession* session) {
  if (!PDECoreGetPPDProductNameArgument(session) || !PDECoreGetPrintQueueNameArgument(session)) return nullptr;
  cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session);
  auto* enable = admin ? admin->getAs<cf::String>("CustomAESEnable") : nullptr;
  if (!enable || enable->compareCaseInsensitive(*cf::str("True")) != 0) return nullptr;
  return decodeAdminValue(session, admin.get(), zt::kCustomAESKeyInfo);
}

cf::Ref<cf::String> MyCopyCommunityKeyArgument(ZTSession* session) {
  if (!PDECoreGetPPDProductNameArgument(session) || !PDECoreGetPrintQueueNameArgument(session)) return nullptr;
  cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session);
  return decodeAdminValue(session, admin.get(), "AcquireCommunity");
}

// Missing arguments and a failed encoding also return 0, so the result does not tell whether
// anything was stored.
int32_t MyTicketSetKeyValueArgument(ZTDictionaryRef store, const void*, const cf::String* key,
                                    const cf::String* value, bool encrypt, ZTSession* session) {
  if (!store || !key || !value) return 0;
  if (!encrypt) {
    ZTDictionarySetValue(store, key, cf::String::create(value->utf8()).get());
    return 0;
  }
  // An empty value has the empty stored form; only a failed encoding leaves the key alone.
  if (value->empty()) {
    ZTDictionarySetValue(store, key, cf::str("").get());
    return 0;
  }
  cf::Ref<cf::String> customKey = MyCopyCustomEncryptionKeyArgument(session);
  cf::Ref<cf::String> stored = MyCFStringCreateCopyWithEncodeArgument(key, value, customKey.get(), session);
  // On failure a value already stored under the key stays as it was.
  if (stored && !stored->empty()) ZTDictionarySetValue(store, key, stored.get());
  return 0;
}
