// The two cipher forms of secret values, with their key selection:
//
//   AES: AES-256-CBC with the padding of aes.h; key and IV derived from a 20-byte key block,
//        which is the custom key block (when given and the key id is 0), the fallback key block
//        (none given, key id 0), or else the selected AES table row in the AES key order.
//   DES: single DES in ECB mode under the selected DES table row in the DES key order; a value
//        is filled to 64 bytes with '+' and followed by a block of eight 0x08 bytes (72 bytes).
//
// Key ids and model ids are the model's encryption parameters; the tables are the driver's
// cipher settings (cipher_keys.h). Every key, key block and schedule made here is wiped after use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "secret/cipher_keys.h"

// ECB over the whole 8-byte blocks of the buffer, in place. padding 1: n = 8 - length % 8 bytes
// of value n follow the last whole block and are encrypted too, so the buffer must hold
// PaddingSizeRevision(length); outLength is then that length, else length.
void DesEncryption(uint8_t* buffer, size_t length, int padding, size_t* outLength, uint32_t keyID,
                   int32_t modelID, const zt::CipherKeys& keys);
// Decrypts the whole blocks in place, at least one (the buffer must hold 8 bytes or more).
// padding 1: when the last decrypted byte n is 1..8, a NUL is written n bytes before the end.
void DesDecryption(uint8_t* buffer, size_t length, int padding, uint32_t keyID, int32_t modelID,
                   const zt::CipherKeys& keys);

// In place; the buffer must hold the padded length (aes.h). A null keyBlock means no custom key.
// Nothing happens without a buffer or an out length.
void AesEncryption(uint8_t* buffer, size_t length, int noPadding, const uint8_t* keyBlock20,
                   size_t* outLength, uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys);
void AesDecryption(uint8_t* buffer, size_t length, const uint8_t* keyBlock20, int32_t* outLength,
                   uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys, bool checkPadding = false);

// The encrypted length, or 0 when an argument is missing or outSize is below the length rounded
// down to 16 plus 16. The output is zeroed first.
size_t ZTAesEncryption(const uint8_t* plain, size_t length, uint8_t* out, size_t outSize, int noPadding,
                       const uint8_t* customKeyBlock20, uint32_t keyID, int32_t modelID,
                       const zt::CipherKeys& keys);
// The plain length (0 or less: no plain text), or 0 when an argument is missing or the input is
// longer than the output. Input that is not whole blocks or whose padding bytes disagree gives -1.
int32_t ZTAesDecryption(const uint8_t* encrypted, size_t length, uint8_t* out, size_t outSize,
                        const uint8_t* customKeyBlock20, uint32_t keyID, int32_t modelID,
                        const zt::CipherKeys& keys);

inline constexpr size_t kDesValueBytes = 64;
inline constexpr size_t kDesStoredBytes = 72;
// 72, or 0 when an argument is missing, the length exceeds 72 or outSize is below 72. Bytes
// beyond 64 are lost.
size_t ZTDesEncryption(const uint8_t* plain, size_t length, uint8_t* out, size_t outSize, int padding,
                       uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys);
// The plain length (the text ends at its first '+'), with a NUL after it; 0 on the same limits.
size_t ZTDesDecryption(const uint8_t* encrypted, size_t length, uint8_t* out, size_t outSize, int padding,
                       uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys);
