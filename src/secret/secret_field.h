// The stored form of setting values: two upper-case hexadecimal digits per byte. Values of the
// keys the model names as secret are encrypted first (AES or DES, cipher.h); others are only
// turned into digits. Every failure is the empty string, which callers treat as "no value";
// nothing here ever logs or prints a value, a key or a key block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cf/string.h"
#include "secret/cipher_keys.h"

struct ZTSession;

// "%02X" per byte with a NUL after; out needs 2 * count + 1 characters. 0 without arguments.
size_t ZTCStringEncode(const uint8_t* bytes, char* out, size_t count);
// Pairs of digits to bytes with a NUL after; out needs count / 2 + 1 bytes. A character below
// 'A' counts as a decimal digit, any other as A-F, nothing else is checked. 0 without arguments
// or for an odd count.
size_t ZTCStringDecode(const char* chars, uint8_t* out, size_t count);

namespace zt {

// The key name whose value is the administrator's custom AES key; never encrypted with itself.
inline constexpr const char* kCustomAESKeyInfo = "CustomAESKeyInfo";
// Longest UTF-8 value that can be encoded.
inline constexpr size_t kMaxPlainValueBytes = 2048;
// Longest stored text decoded: the stored form of the longest value under AES (2048 bytes plus
// a padding block), so whatever the encoder writes can be read back.
inline constexpr size_t kMaxStoredTextChars = 2 * (kMaxPlainValueBytes + 16);

enum : int32_t { kEncryptNone = 0, kEncryptAES = 1, kEncryptDES = 2 };

// How one key's value is stored: whether the key is secret, and the model's encryption
// parameters. keys may be null when no cipher settings could be read: secret values then fail.
struct SecretSelection {
  bool secret = false;
  int32_t encryptType = kEncryptNone;
  int32_t encryptKeyID = 0;
  int32_t encryptModelID = 0;
  const CipherKeys* keys = nullptr;
};

// The stored form of the value; null for a missing value; the empty string when the value is
// too long (2048 UTF-8 bytes; 72 under DES) or cannot be encrypted, and for an empty value
// except under AES (which stores its padding block).
cf::Ref<cf::String> EncodeStoredValue(const cf::String* keyName, const cf::String* value,
                                      const cf::String* customKey, const SecretSelection& selection);
// The plain value of a stored text; the empty string on any failure (a character other than
// 0-9 and A-F, an odd length, AES text that is not whole blocks or has bad padding). *decoded,
// when given, tells a stored empty value (true) from a failure (false).
cf::Ref<cf::String> DecodeStoredValue(const cf::String* keyName, const cf::String* stored,
                                      const cf::String* customKey, const SecretSelection& selection,
                                      bool* decoded = nullptr);

}  // namespace zt

// The same for a panel: the key is secret when the model's encryption targets hold it; the
// cipher, key id and model id are the model's (core context); the key tables come from the
// "Cipher" section of the driver settings. customKey: the administrator's custom AES key, or null.
cf::Ref<cf::String> MyCFStringCreateCopyWithEncodeArgument(const cf::String* keyName, const cf::String* value,
                                                           const cf::String* customKey, ZTSession* session);
cf::Ref<cf::String> MyCFStringCreateCopyWithDecodeArgument(const cf::String* keyName, const cf::String* stored,
                                                           const cf::String* customKey, ZTSession* session,
                                                           bool* decoded = nullptr);
