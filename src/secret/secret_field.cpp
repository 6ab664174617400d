/*
 * Converts setting values to and from their stored digits, with encryption in between when the
 * selection asks for it. Encoding normalizes the text, encrypts the bytes if needed and writes
 * digits; decoding screens the digits, turns them into bytes, decrypts if needed and accepts the
 * result only as valid UTF-8. Both directions choose the AES key by the same rule through
 * customKeyBlock, so an encrypted value must be read with the key name, custom key and selection
 * it was written with.
 */
#include "secret/secret_field.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "secret/cipher.h"
#include "secret/bytes.h"

size_t ZTCStringEncode(const uint8_t* bytes, char* out, size_t count) {
  if (!bytes || !out) return 0;
  static const char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < count; ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  out[2 * count] = 0;
  return 2 * count;
}

size_t ZTCStringDecode(const char* chars, uint8_t* out, size_t count) {
  if (!chars || !out || count % 2) return 0;
  // '7' gives 0x37 - 0x30 = 7 and 'B' gives 0x42 - 0x37 = 11, so "7B" becomes 123. A lower-case
  // 'a' would give 42, so DecodeStoredValue has to screen the text before calling this.
  auto digit = [](char c) { return uint8_t(c) < 0x41 ? uint8_t(c) - 0x30 : uint8_t(c) - 0x37; };
  for (size_t i = 0; i < count / 2; ++i)
    out[i] = uint8_t(16 * digit(chars[2 * i]) + digit(chars[2 * i + 1]));
  out[count / 2] = 0;
  return count / 2;
}

namespace zt {
namespace {

// A byte buffer that is wiped when it goes: it holds plain values and custom keys.
struct SecureBytes {
  std::vector<uint8_t> b;
  explicit SecureBytes(size_t n) : b(n, 0) {}
  ~SecureBytes() { detail::wipe(b.data(), b.size()); }
  uint8_t* data() { return b.data(); }
  size_t size() const { return b.size(); }
};

struct CustomKeyBlock {
  uint8_t bytes[20] = {};
  bool present = false;
  ~CustomKeyBlock() { detail::wipe(bytes, sizeof bytes); }
};

// The custom key's first 20 bytes (a shorter key is filled with zeros). The custom key's own
// value is never encrypted with a custom key, and an empty key counts as none.
void customKeyBlock(const cf::String* keyName, const cf::String* customKey, CustomKeyBlock& out) {
  if (!customKey || customKey->empty() || (keyName && keyName->equals(kCustomAESKeyInfo))) return;
  const std::string& k = customKey->utf8();
  std::memcpy(out.bytes, k.data(), k.size() < 20 ? k.size() : 20);
  out.present = true;
}

cf::Ref<cf::String> hexString(const uint8_t* bytes, size_t count) {
  // Zero is also what the encryption functions return on failure, so a failed encryption becomes
  // the empty string here.
  if (count == 0) return cf::str("");
  std::string digits(2 * count + 1, '\0');
  ZTCStringEncode(bytes, digits.data(), count);
  digits.resize(2 * count);
  return cf::String::create(digits);
}

}  // namespace

cf::Ref<cf::String> EncodeStoredValue(const cf::String* keyName, const cf::String* value,
                                      const cf::String* customKey, const SecretSelection& sel) {
  if (!value) return nullptr;
  // NFC makes composed and decomposed spellings of the same text give the same bytes, and the
  // length limits below apply to that form.
  std::string utf8 = value->normalizedNFC()->utf8();
  SecureBytes plain(utf8.size());
  if (!utf8.empty()) std::memcpy(plain.data(), utf8.data(), utf8.size());
  detail::wipe(utf8.data(), utf8.size());
  if (plain.size() > kMaxPlainValueBytes) return cf::str("");

  if (!sel.secret || (sel.encryptType != kEncryptAES && sel.encryptType != kEncryptDES))
    return hexString(plain.data(), plain.size());
  if (!sel.keys) return cf::str("");

  if (sel.encryptType == kEncryptAES) {
    CustomKeyBlock custom;
    customKeyBlock(keyName, customKey, custom);
    // Leaves room for the padding at every length: 5 bytes need 16, and 16 bytes need 32, since a
    // whole block is then added.
    SecureBytes out(plain.size() / 16 * 16 + 16);
    // A custom key goes with key id 0, because with another id the cipher would take a table row
    // instead.
    size_t n = custom.present
                   ? ZTAesEncryption(plain.data(), plain.size(), out.data(), out.size(), 0, custom.bytes, 0, 0, *sel.keys)
                   : ZTAesEncryption(plain.data(), plain.size(), out.data(), out.size(), 0, nullptr,
                                     uint32_t(sel.encryptKeyID), sel.encryptModelID, *sel.keys);
    return hexString(out.data(), n);
  }
  // Values of 65 to 72 bytes pass here but are shortened below. If bytes 63 to 65 of a 66-byte
  // value form one character, length steps back from 64 to 63.
  if (plain.size() == 0 || plain.size() > kDesStoredBytes) return cf::str("");
  // Only 64 bytes fit; cut before a character rather than through it, so what is kept still
  // reads back as text.
  size_t length = plain.size() < kDesValueBytes ? plain.size() : kDesValueBytes;
  while (length > 0 && length < plain.size() && (plain.data()[length] & 0xC0) == 0x80) --length;
  SecureBytes out(kDesStoredBytes);
  size_t n = ZTDesEncryption(plain.data(), length, out.data(), out.size(), 1, uint32_t(sel.encryptKeyID),
                             sel.encryptModelID, *sel.keys);
  return hexString(out.data(), n);
}

cf::Ref<cf::String> DecodeStoredValue(const cf::String* keyName, const cf::String* stored,
                                      const cf::String* customKey, const SecretSelection& sel, bool* decoded) {
  if (decoded) *decoded = false;
  if (!stored || stored->empty()) return cf::str("");
  const std::string& text = stored->utf8();
  if (text.size() > kMaxStoredTextChars) return cf::str("");
  // Only the digits the encoder writes: anything else would still turn into bytes.
  for (unsigned char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return cf::str("");

  SecureBytes bytes(text.size() / 2 + 1);
  size_t n = ZTCStringDecode(text.data(), bytes.data(), text.size());
  if (n == 0) return cf::str("");

  const uint8_t* plain = bytes.data();
  size_t plainLength = n;
  // DES needs room for 72 bytes and a NUL even when n is small; AES decryption refuses input
  // longer than its output, which n + 1 rules out for long texts.
  SecureBytes out(n > kDesStoredBytes ? n + 1 : kDesStoredBytes + 1);
  if (sel.secret && (sel.encryptType == kEncryptAES || sel.encryptType == kEncryptDES)) {
    if (!sel.keys) return cf::str("");
    int64_t r;
    if (sel.encryptType == kEncryptAES) {
      CustomKeyBlock custom;
      customKeyBlock(keyName, customKey, custom);
      r = custom.present ? ZTAesDecryption(bytes.data(), n, out.data(), out.size(), custom.bytes, 0, 0, *sel.keys)
                         : ZTAesDecryption(bytes.data(), n, out.data(), out.size(), nullptr,
                                           uint32_t(sel.encryptKeyID), sel.encryptModelID, *sel.keys);
    } else {
      r = int64_t(ZTDesDecryption(bytes.data(), n, out.data(), out.size(), 1, uint32_t(sel.encryptKeyID),
                                  sel.encryptModelID, *sel.keys));
    }
    // Under AES a whole padding block is the stored form of the empty value.
    if (r == 0 && sel.encryptType == kEncryptAES) {
      // The cipher also returns 0 for a missing argument or too small an output, but neither can
      // occur here: keys was checked above and out is larger than n.
      if (decoded) *decoded = true;
      return cf::str("");
    }
    if (r <= 0) return cf::str("");
    plain = out.data();
    plainLength = size_t(r);
  }
  // The value ends at its first zero byte; if that is the very first byte, the result is empty but
  // still counts as decoded.
  const void* nul = std::memchr(plain, 0, plainLength);
  if (nul) plainLength = size_t(static_cast<const uint8_t*>(nul) - plain);
  std::string_view result(reinterpret_cast<const char*>(plain), plainLength);
  // Decrypting with the wrong key tends to give bytes that are not UTF-8; those are refused while
  // decoded is still false.
  if (!cf::isValidUTF8(result)) return cf::str("");
  if (decoded) *decoded = true;
  return cf::String::create(result);
}

}  // namespace zt
