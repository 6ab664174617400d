// AES (FIPS 197) with table-driven rounds, CBC mode, and the padding and key-block derivation the
// secret fields use.
//
// Padding: the data is always extended to the next multiple of 16 above its length (1 to 16
// bytes), and every added byte holds the number of added bytes minus one (a full padding block
// is sixteen 0x0F bytes). The printer expects exactly this; it is one less than PKCS#7.
#pragma once

#include <cstddef>
#include <cstdint>

struct AesKeySchedule {
  int32_t rounds;           // 10, 12 or 14; 0 while unset
  uint32_t roundKeys[60];   // 4 * (rounds + 1) words
};

// One 16-byte block in place.
using AesBlockFunction = void (*)(const AesKeySchedule* schedule, uint8_t* block);

// Key expansion for 16, 24 or 32 key bytes (read as big-endian words): 0. Any other length: 1,
// schedule left unset.
int AesSetKey(AesKeySchedule* schedule, const uint8_t* key, size_t keyLength);
// Encryption schedule -> decryption schedule of the equivalent inverse cipher.
void AesConvertKey(AesKeySchedule* schedule);

void AesEncryptBlock(const AesKeySchedule* schedule, uint8_t* block);
// Needs a schedule converted by AesConvertKey.
void AesDecryptBlock(const AesKeySchedule* schedule, uint8_t* block);

// CBC over the whole 16-byte blocks of length (a trailing partial block is not touched); in and
// out may be the same buffer. iv is updated to the last cipher block, so calls can be chained.
void AesCbcEncryptBlocks(const AesKeySchedule* schedule, const uint8_t* in, uint8_t* out,
                         size_t length, uint8_t* iv, AesBlockFunction block);
void AesCbcDecryptBlocks(const AesKeySchedule* schedule, const uint8_t* in, uint8_t* out,
                         size_t length, uint8_t* iv, AesBlockFunction block);

// AES-256-CBC in place. Unless noPadding is set, the buffer must have room for the padded
// length (length rounded down to 16, plus 16). outLength: padded length, or length with
// noPadding.
void AesCbcEncryptPadded(uint8_t* buffer, size_t length, int noPadding, const uint8_t* key32,
                         const uint8_t* iv16, size_t* outLength);
// outLength: the plain length (L - p - 1 for the last byte p; 0 or less means no valid plain
// text). The padding bytes (the last p + 1, at most L) are zeroed. With checkPadding, a length
// that is not whole blocks or padding bytes that do not all hold p give -1 (buffer zeroed).
void AesCbcDecryptPadded(uint8_t* buffer, size_t length, const uint8_t* key32,
                         const uint8_t* iv16, int32_t* outLength, bool checkPadding = false);

// Key = SHA-256 of key block bytes 0..9; IV = first 16 bytes of SHA-256 of bytes 10..19.
void AesCbcEncryptWithKeyBlock(uint8_t* buffer, size_t length, int noPadding,
                               const uint8_t* keyBlock20, size_t* outLength);
void AesCbcDecryptWithKeyBlock(uint8_t* buffer, size_t length, const uint8_t* keyBlock20,
                               int32_t* outLength, bool checkPadding = false);
