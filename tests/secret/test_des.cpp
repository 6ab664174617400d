/*
 * Checks the DES block cipher against fixed vectors and OpenSSL, then the byte reordering of its
 * keys and the padded length. The cipher tests go through run, which packs 64-bit integers into
 * bytes and calls KeyDecode, MakeKey and DesMain in that order, each step needing the result of
 * the one before. Key state and schedule are local to each call, so no test depends on another.
 */
#include "secret/des.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

const uint8_t kIdentity[8] = {0, 1, 2, 3, 4, 5, 6, 7};

// Both integers are split from the top byte down, so hexadecimal constants read in the usual DES
// byte order. Direction 1 encrypts and 0 decrypts; DesMain overwrites b with the result.
uint64_t run(uint64_t key, uint64_t block, int direction, const uint8_t* order = kIdentity) {
  uint8_t k[8], b[8];
  for (int i = 0; i < 8; ++i) {
    k[i] = uint8_t(key >> (56 - 8 * i));
    b[i] = uint8_t(block >> (56 - 8 * i));
  }
  DesKeyState state;
  KeyDecode(&state, k, order);
  DesKeySchedule ks;
  MakeKey(&state, direction, &ks);
  DesMain(&ks, b);
  uint64_t r = 0;
  for (uint8_t x : b) r = (r << 8) | x;
  return r;
}

TEST(Des, ClassicVectors) {
  const struct {
    uint64_t key, plain, cipher;
  } cases[] = {
      {0x133457799BBCDFF1, 0x0123456789ABCDEF, 0x85E813540F0AB405},
      {0x0123456789ABCDEF, 0x4E6F772069732074, 0x3FA40E8A984D4815},  // "Now is t"
      {0x0E329232EA6D0D73, 0x8787878787878787, 0x0000000000000000},
      {0x0101010101010101, 0x8000000000000000, 0x95F8A5E5DD31D900},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.key, c.plain, 1), c.cipher) << std::hex << c.key;
    EXPECT_EQ(run(c.key, c.cipher, 0), c.plain) << std::hex << c.key;
  }
}

TEST(Des, MatchesOpenSSLOnRandomKeys) {
  std::mt19937_64 rng(46);
  for (int i = 0; i < 200; ++i) {
    uint64_t key = rng(), plain = rng();
    DES_cblock k, in, out;
    for (int j = 0; j < 8; ++j) {
      k[j] = uint8_t(key >> (56 - 8 * j));
      in[j] = uint8_t(plain >> (56 - 8 * j));
    }
    DES_key_schedule ks;
    // Random keys rarely have the odd parity that the checked OpenSSL setter demands, so the
    // unchecked one is needed here.
    DES_set_key_unchecked(&k, &ks);
    DES_ecb_encrypt(&in, &out, &ks, DES_ENCRYPT);
    uint64_t expected = 0;
    for (uint8_t x : out) expected = (expected << 8) | x;
    ASSERT_EQ(run(key, plain, 1), expected) << std::hex << key << " " << plain;
    ASSERT_EQ(run(key, expected, 0), plain);
  }
}

// Key byte i is taken from material[order[i]], as four-bit groups from the top.
TEST(Des, KeyDecodeRearrangesBytes) {
  const uint8_t material[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
  const uint8_t order[8] = {7, 0, 6, 1, 5, 2, 4, 3};
  DesKeyState state;
  KeyDecode(&state, material, order);
  const uint8_t expected[16] = {0xF, 0x0, 0x1, 0x2, 0xD, 0xE, 0x3, 0x4, 0xB, 0xC, 0x5, 0x6, 0x9, 0xA, 0x7, 0x8};
  EXPECT_EQ(std::memcmp(state.groups, expected, 16), 0);
  // The order starts 7, 0, so the key starts with material[7] = 0xF0 and material[0] = 0x12, which
  // gives 0xF012... under the identity order.
  EXPECT_EQ(run(0x123456789ABCDEF0, 0x0123456789ABCDEF, 1, order),
            run(0xF012DE34BC569A78, 0x0123456789ABCDEF, 1));
}

TEST(Des, PaddingSizeRevision) {
  // The padded length is the next multiple of 8 strictly above the input: 7 gives 8, but 8 gives
  // 16.
  const std::pair<size_t, size_t> cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}, {64, 72}};
  for (auto [length, padded] : cases) {
    size_t out = 0;
    EXPECT_EQ(PaddingSizeRevision(length, &out), padded) << length;
    EXPECT_EQ(out, padded) << length;
  }
  EXPECT_EQ(PaddingSizeRevision(3, nullptr), 8u);
}

}  // namespace
