/*
 * Checks the AES code against fixed single-block vectors and against OpenSSL. Single blocks come
 * first, then chained blocks, then the padded form whose key and IV are hashed from a 20-byte key
 * block. Throughout, a key schedule is set, used to encrypt, converted in place and only then used
 * to decrypt. Random inputs come from generators with fixed seeds, so a failure repeats on the
 * next run.
 */
#include "secret/aes.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads two digits per byte; a single digit left at the end is dropped.
Bytes fromHex(const std::string& h) {
  Bytes b;
  for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(uint8_t(std::stoi(h.substr(i, 2), nullptr, 16)));
  return b;
}

Bytes randomBytes(std::mt19937& rng, size_t n) {
  Bytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

// Any length other than 16 or 24 is taken as 256-bit, so callers pass only valid key sizes.
const EVP_CIPHER* cbcFor(size_t keyLength) {
  return keyLength == 16 ? EVP_aes_128_cbc() : keyLength == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
}

// OpenSSL CBC without padding over whole blocks.
Bytes openssl(bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, cbcFor(key.size()), nullptr, key.data(), iv.data(), encrypt ? 1 : 0);
  // With padding on, encryption would add a block to whole-block input, and decryption would check
  // and strip the last bytes. The tests need to see those bytes.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  Bytes out(in.size() + 16);
  int n = 0, m = 0;
  EVP_CipherUpdate(ctx, out.data(), &n, in.data(), int(in.size()));
  EVP_CipherFinal_ex(ctx, out.data() + n, &m);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(size_t(n + m));
  return out;
}

TEST(Aes, Fips197SingleBlocks) {
  const struct {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
       "8ea2b7ca516745bfeafc49904b496089"},
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
  };
  for (const auto& c : cases) {
    Bytes key = fromHex(c.key), block = fromHex(c.plain);
    AesKeySchedule ks;
    ASSERT_EQ(AesSetKey(&ks, key.data(), key.size()), 0);
    // Gives 10, 12 and 14 rounds for keys of 16, 24 and 32 bytes.
    EXPECT_EQ(ks.rounds, int32_t(key.size() / 4 + 6));
    AesEncryptBlock(&ks, block.data());
    EXPECT_EQ(block, fromHex(c.cipher)) << c.key;
    // Turns the encryption schedule into the decryption one in place, so it must follow the last
    // encryption with ks.
    AesConvertKey(&ks);
    AesDecryptBlock(&ks, block.data());
    EXPECT_EQ(block, fromHex(c.plain)) << c.key;
  }
}

TEST(Aes, SetKeyRejectsOtherLengths) {
  uint8_t key[33] = {};
  for (size_t len : {0u, 8u, 15u, 17u, 20u, 31u, 33u}) {
    // Starts zeroed, so rounds still being 0 shows that a refused key set no round count.
    AesKeySchedule ks{};
    EXPECT_EQ(AesSetKey(&ks, key, len), 1) << len;
    EXPECT_EQ(ks.rounds, 0) << len;
  }
}

// CBC over several blocks in and out of place, chained through the IV, against OpenSSL; a
// trailing partial block is left as it was.
TEST(Aes, CbcMatchesOpenSSLOnRandomInputs) {
  std::mt19937 rng(197);
  for (size_t keyLength : {16u, 24u, 32u})
    for (size_t blocks : {1u, 2u, 5u, 17u}) {
      Bytes key = randomBytes(rng, keyLength), iv = randomBytes(rng, 16), plain = randomBytes(rng, blocks * 16);
      Bytes expected = openssl(true, key, iv, plain);

      AesKeySchedule ks;
      ASSERT_EQ(AesSetKey(&ks, key.data(), key.size()), 0);
      Bytes buf = plain;
      buf.push_back(0xA5);  // a partial block
      // The call overwrites the IV with the last ciphertext block, ready for a following call. The
      // original is kept for OpenSSL's result and the decryption below.
      Bytes ivCopy = iv;
      AesCbcEncryptBlocks(&ks, buf.data(), buf.data(), plain.size(), ivCopy.data(), AesEncryptBlock);
      EXPECT_EQ(Bytes(buf.begin(), buf.end() - 1), expected) << keyLength << "/" << blocks;
      EXPECT_EQ(buf.back(), 0xA5);
      EXPECT_EQ(ivCopy, Bytes(expected.end() - 16, expected.end()));

      AesConvertKey(&ks);
      Bytes out(plain.size());
      ivCopy = iv;
      AesCbcDecryptBlocks(&ks, expected.data(), out.data(), expected.size(), ivCopy.data(), AesDecryptBlock);
      EXPECT_EQ(out, plain);
    }
}

// The padded form is checked by decrypting it with OpenSSL under the key and IV derived from the
// key block as SHA-256 of its two halves.
TEST(Aes, PaddingAndKeyBlockDerivation) {
  std::mt19937 rng(20);
  Bytes kb = randomBytes(rng, 20);
  Bytes key(32), ivFull(32);
  SHA256(kb.data(), 10, key.data());
  SHA256(kb.data() + 10, 10, ivFull.data());
  Bytes iv(ivFull.begin(), ivFull.begin() + 16);

  // The pad byte is the number of padding bytes less one: 11 bytes padded to 16 give 16 - 11 - 1 =
  // 4. At least one byte is added, so a full 16 bytes grow to 32.
  const struct {
    size_t length, padded;
    uint8_t padByte;
  } cases[] = {{0, 16, 0x0F}, {1, 16, 0x0E}, {11, 16, 0x04}, {15, 16, 0x00}, {16, 32, 0x0F}, {33, 48, 0x0E}};
  for (const auto& c : cases) {
    Bytes plain = randomBytes(rng, c.length);
    // The extra 16 bytes of EE show up any write beyond the padded length.
    Bytes buf(c.padded + 16, 0xEE);
    std::copy(plain.begin(), plain.end(), buf.begin());
    size_t outLength = 0;
    AesCbcEncryptWithKeyBlock(buf.data(), c.length, 0, kb.data(), &outLength);
    ASSERT_EQ(outLength, c.padded) << c.length;
    EXPECT_EQ(buf[c.padded], 0xEE) << "wrote past the padded length";

    Bytes dec = openssl(false, key, iv, Bytes(buf.begin(), buf.begin() + long(c.padded)));
    EXPECT_EQ(Bytes(dec.begin(), dec.begin() + long(c.length)), plain);
    EXPECT_EQ(Bytes(dec.begin() + long(c.length), dec.end()), Bytes(c.padded - c.length, c.padByte)) << c.length;

    // A value no case expects, so a length that was never written is noticed.
    int32_t plainLength = -99;
    AesCbcDecryptWithKeyBlock(buf.data(), outLength, kb.data(), &plainLength);
    EXPECT_EQ(plainLength, int32_t(c.length));
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + long(c.length)), plain);
    // Decryption also clears the padding, leaving zeros after the plain text.
    EXPECT_EQ(Bytes(buf.begin() + long(c.length), buf.begin() + long(c.padded)), Bytes(c.padded - c.length, 0));
  }

  // No padding: only whole blocks are encrypted and the length stays.
  Bytes buf = randomBytes(rng, 20), orig = buf;
  size_t outLength = 0;
  AesCbcEncryptWithKeyBlock(buf.data(), buf.size(), 1, kb.data(), &outLength);
  EXPECT_EQ(outLength, 20u);
  // Of the 20 bytes, the first 16 form a block and the last 4 stay as they were.
  EXPECT_EQ(Bytes(buf.begin() + 16, buf.end()), Bytes(orig.begin() + 16, orig.end()));
}

// The plain length comes from the last decrypted byte p as L - p - 1; a byte past the length
// gives no plain text (a length of 0 or less) and zeroes the whole block, never more.
TEST(Aes, DecryptLengthFromLastByte) {
  Bytes key(32, 0x11), iv(16, 0x22);
  // For 32 bytes, 0F gives length 16, 00 gives 31, 1F gives 0, 20 gives -1 and FF gives -224.
  for (uint8_t last : {uint8_t(0x0F), uint8_t(0x00), uint8_t(0x1F), uint8_t(0x20), uint8_t(0xFF)}) {
    Bytes plain(32, 0x41);
    plain.back() = last;
    Bytes buf = openssl(true, key, iv, plain);
    buf.push_back(0x77);  // a guard byte after the data
    int32_t n = 0;
    AesCbcDecryptPadded(buf.data(), 32, key.data(), iv.data(), &n);
    EXPECT_EQ(n, 32 - int32_t(last) - 1) << int(last);
    // Capped at the 32 bytes of data: FF would otherwise ask for 256.
    size_t zeroed = std::min<size_t>(size_t(last) + 1, 32);
    EXPECT_EQ(Bytes(buf.begin() + long(32 - zeroed), buf.begin() + 32), Bytes(zeroed, 0));
    EXPECT_EQ(buf[32], 0x77);
  }
  // Starts at 5 so that the expected 0 proves the length is written for empty input too.
  int32_t n = 5;
  uint8_t empty[1] = {};
  AesCbcDecryptPadded(empty, 0, key.data(), iv.data(), &n);
  EXPECT_EQ(n, 0);
}

}  // namespace
