/*
 * Wraps the DES and AES ciphers, with the key chosen by keyID and modelID from the CipherKeys
 * passed in. The ZT functions check sizes and copy the input, then call the plain functions, which
 * build the key, work in place and wipe the key material before they return. AES output grows with
 * the value, while the stored DES form has a fixed size.
 */
#include "secret/cipher.h"

#include <cstring>

#include "secret/aes.h"
#include "secret/des.h"
#include "secret/bytes.h"

namespace {

// Direction 1 makes the schedule for encryption and 0 the one for decryption; DesMain is then
// called the same way for both.
void desSchedule(uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys, int direction,
                 DesKeySchedule* schedule) {
  DesKeyState state;
  KeyDecode(&state, GetDesKey(keyID, modelID, keys), keys.desOrder());
  MakeKey(&state, direction, schedule);
  zt::detail::wipe(&state, sizeof state);
}

// The 20-byte AES key block for the key choice, into out.
void aesKeyBlock(const uint8_t* custom, uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys,
                 uint8_t* out) {
  // Only keyID 0 looks at the custom block, which must hold 20 bytes; with another keyID it is
  // ignored.
  if (keyID == 0) {
    std::memcpy(out, custom ? custom : keys.fallbackKeyBlock(), 20);
    return;
  }
  const uint8_t* material = GetAesKey(keyID, modelID, keys);
  const uint8_t* order = keys.aesOrder();
  for (int i = 0; i < 20; ++i) out[i] = material[order[i]];
}

}  // namespace

void DesEncryption(uint8_t* buffer, size_t length, int padding, size_t* outLength, uint32_t keyID,
                   int32_t modelID, const zt::CipherKeys& keys) {
  if (!buffer || !outLength) return;
  DesKeySchedule ks;
  desSchedule(keyID, modelID, keys, 1, &ks);
  size_t whole = length & ~size_t(7);
  for (size_t off = 0; off < whole; off += 8) DesMain(&ks, buffer + off);
  *outLength = length;
  if (padding == 1) {
    // The added bytes hold their own count. The single DesMain call covers only the 8 bytes at
    // whole, so padded must be whole + 8 and the buffer needs that room: for length 20, whole is
    // 16 and padded has to be 24.
    size_t padded = PaddingSizeRevision(length, nullptr);
    std::memset(buffer + length, int(padded - length), padded - length);
    DesMain(&ks, buffer + whole);
    *outLength = padded;
  }
  zt::detail::wipe(&ks, sizeof ks);
}

void DesDecryption(uint8_t* buffer, size_t length, int padding, uint32_t keyID, int32_t modelID,
                   const zt::CipherKeys& keys) {
  if (!buffer) return;
  DesKeySchedule ks;
  desSchedule(keyID, modelID, keys, 0, &ks);
  // A length below 8 still decrypts one block, so the buffer must hold at least 8 bytes.
  size_t blocks = length / 8 ? length / 8 : 1;
  for (size_t b = 0; b < blocks; ++b) DesMain(&ks, buffer + 8 * b);
  zt::detail::wipe(&ks, sizeof ks);
  if (padding == 1) {
    size_t end = blocks * 8;
    uint8_t n = buffer[end - 1];
    // Ends the text at the first padding byte: with 16 bytes and n = 5, byte 11 becomes 0. Another
    // n leaves the data as it is.
    if (n >= 1 && n <= 8) buffer[end - n] = 0;
  }
}

void AesEncryption(uint8_t* buffer, size_t length, int noPadding, const uint8_t* keyBlock20,
                   size_t* outLength, uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys) {
  if (!buffer || !outLength) return;
  uint8_t kb[20];
  aesKeyBlock(keyBlock20, keyID, modelID, keys, kb);
  AesCbcEncryptWithKeyBlock(buffer, length, noPadding, kb, outLength);
  zt::detail::wipe(kb, sizeof kb);
}

void AesDecryption(uint8_t* buffer, size_t length, const uint8_t* keyBlock20, int32_t* outLength,
                   uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys, bool checkPadding) {
  if (!buffer || !outLength) return;
  uint8_t kb[20];
  aesKeyBlock(keyBlock20, keyID, modelID, keys, kb);
  AesCbcDecryptWithKeyBlock(buffer, length, kb, outLength, checkPadding);
  zt::detail::wipe(kb, sizeof kb);
}

size_t ZTAesEncryption(const uint8_t* plain, size_t length, uint8_t* out, size_t outSize, int noPadding,
                       const uint8_t* customKeyBlock20, uint32_t keyID, int32_t modelID,
                       const zt::CipherKeys& keys) {
  // Room for the padded size is required even with noPadding: length 20 needs 32 bytes. The input
  // must not overlap out, which is cleared first.
  if ((!plain && length) || !out || outSize < (length / 16) * 16 + 16) return 0;
  std::memset(out, 0, outSize);
  if (length) std::memcpy(out, plain, length);
  size_t outLength = 0;
  AesEncryption(out, length, noPadding, customKeyBlock20, &outLength, keyID, modelID, keys);
  return outLength;
}

int32_t ZTAesDecryption(const uint8_t* encrypted, size_t length, uint8_t* out, size_t outSize,
                        const uint8_t* customKeyBlock20, uint32_t keyID, int32_t modelID,
                        const zt::CipherKeys& keys) {
  // The result is a signed 32-bit length, hence the upper limit. Refused arguments and an empty
  // text both give 0, bad padding gives -1.
  if (!encrypted || !out || length > outSize || length > INT32_MAX) return 0;
  std::memset(out, 0, outSize);
  std::memcpy(out, encrypted, length);
  int32_t plainLength = 0;
  AesDecryption(out, length, customKeyBlock20, &plainLength, keyID, modelID, keys, true);
  return plainLength;
}

namespace {

// The DES form's block: at most 64 bytes of the value, filled up to 64 with plus signs. False on
// the form's limits (more than 72 bytes in, less than 72 out).
bool plusFilled(const uint8_t* bytes, size_t length, const uint8_t* out, size_t outSize,
                uint8_t (&buf)[kDesStoredBytes]) {
  if ((!bytes && length) || !out || length > kDesStoredBytes || outSize < kDesStoredBytes) return false;
  // A stored form of 72 bytes passes the check, but only its first 64 are taken; a value of 10
  // bytes gets 54 plus signs.
  const size_t n = length < kDesValueBytes ? length : kDesValueBytes;
  if (n) std::memcpy(buf, bytes, n);
  std::memset(buf + n, '+', kDesValueBytes - n);
  return true;
}

}  // namespace

size_t ZTDesEncryption(const uint8_t* plain, size_t length, uint8_t* out, size_t outSize, int padding,
                       uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys) {
  uint8_t buf[kDesStoredBytes] = {};
  if (!plusFilled(plain, length, out, outSize, buf)) return 0;
  size_t outLength = 0;
  // Padding 1 also encrypts a ninth block in the last 8 bytes of buf, which otherwise stay 0.
  DesEncryption(buf, kDesValueBytes, padding, &outLength, keyID, modelID, keys);
  std::memcpy(out, buf, kDesStoredBytes);
  zt::detail::wipe(buf, sizeof buf);
  return kDesStoredBytes;
}

size_t ZTDesDecryption(const uint8_t* encrypted, size_t length, uint8_t* out, size_t outSize, int padding,
                       uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys) {
  uint8_t buf[kDesStoredBytes] = {};
  if (!plusFilled(encrypted, length, out, outSize, buf)) return 0;
  // Padding is passed as 0 so that no terminator is written into buf; the end is worked out below.
  DesDecryption(buf, kDesValueBytes, 0, keyID, modelID, keys);
  // The text ends at its first plus sign; with padding, a 64th byte n of 1..8 also ends it n
  // bytes before the end.
  const uint8_t last = buf[kDesValueBytes - 1];
  size_t plainLength = 0;
  while (plainLength < kDesValueBytes && buf[plainLength] != '+') ++plainLength;
  // With a last byte of 3 the text is cut to 61 bytes at most.
  if (padding == 1 && last >= 1 && last <= 8 && plainLength > kDesValueBytes - last)
    plainLength = kDesValueBytes - last;
  std::memcpy(out, buf, plainLength);
  out[plainLength] = 0;
  zt::detail::wipe(buf, sizeof buf);
  return plainLength;
}
