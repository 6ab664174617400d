// The panel's side of the stored value form: the encryption choice comes from the core context.
#include <memory>
#include <string>

#include "core/core_context.h"
#include "secret/secret_field.h"
#include "sys/system.h"

namespace {

// Collects the core context's encryption answers for one key into a selection and hands it to
// `run`, whose result is passed back. The cipher keys live in this frame and the selection merely
// borrows them, so `run` must be done with them when it returns and must not keep the pointer.
template <class F>
cf::Ref<cf::String> withSelection(const cf::String* keyName, ZTSession* session, F&& run) {
  zt::SecretSelection sel;
  sel.secret = PDECoreIsEncryptionTargetArgument(keyName, session);
  sel.encryptType = PDECoreGetEncryptionTypeArgument(session);
  sel.encryptKeyID = PDECoreGetEncryptionKeyIDArgument(session);
  sel.encryptModelID = PDECoreGetEncryptionModelIDArgument(session);
  std::unique_ptr<zt::CipherKeys> keys;
  // The driver settings are read just for secret keys under AES or DES; otherwise sel.keys stays
  // as the selection was built.
  if (sel.secret && (sel.encryptType == zt::kEncryptAES || sel.encryptType == zt::kEncryptDES)) {
    std::string error;
    keys = zt::CipherKeys::fromDriverSettings(PDECoreGetDriverSettings(session), &error);
    // Names the setting at fault only; the secret value never reaches the log.
    if (!keys) sys::log("secret fields: cipher settings unusable: %s", error.c_str());
    // Null after a failed load: the encode or decode step still runs, but without keys.
    sel.keys = keys.get();
  }
  return run(sel);
}

}  // namespace

cf::Ref<cf::String> MyCFStringCreateCopyWithEncodeArgument(const cf::String* keyName, const cf::String* value,
                                                           const cf::String* customKey, ZTSession* session) {
  if (!value) return nullptr;
  return withSelection(keyName, session, [&](const zt::SecretSelection& sel) {
    return zt::EncodeStoredValue(keyName, value, customKey, sel);
  });
}

cf::Ref<cf::String> MyCFStringCreateCopyWithDecodeArgument(const cf::String* keyName, const cf::String* stored,
                                                           const cf::String* customKey, ZTSession* session,
                                                           bool* decoded) {
  // Cleared first, so the caller's flag has a defined value whatever the decoder does with it.
  if (decoded) *decoded = false;
  return withSelection(keyName, session, [&](const zt::SecretSelection& sel) {
    return zt::DecodeStoredValue(keyName, stored, customKey, sel, decoded);
  });
}
