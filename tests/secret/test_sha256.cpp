/*
 * Checks SHA-256 through both its one-shot call and its Init, Update, Final sequence, against
 * known digests and OpenSSL. Digests are compared as lower-case hexadecimal text, so a mismatch
 * prints readably. The last test swaps the block function to count the blocks processed.
 */
#include "secret/sha256.h"

#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) s += {d[p[i] >> 4], d[p[i] & 15]};
  return s;
}

std::string digestOf(const std::string& m) {
  uint8_t out[32];
  Sha256Digest(m.data(), m.size(), out);
  return hex(out, 32);
}

TEST(Sha256, PublishedVectors) {
  EXPECT_EQ(digestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(digestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(digestOf(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_EQ(digestOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Feeding a message in uneven pieces (across block and padding boundaries) gives the digest of
// the whole, which is OpenSSL's.
TEST(Sha256, PiecewiseUpdatesMatchOpenSSL) {
  std::mt19937 rng(7);
  // Padding takes one marker byte and an 8-byte length, so 55 bytes still fit one 64-byte block
  // while 56 need a second; 119 and 120 are the same edge one block later.
  for (size_t len : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u, 4099u}) {
    std::string m(len, '\0');
    for (auto& c : m) c = char(rng());
    Sha256Context ctx;
    Sha256Init(&ctx);
    for (size_t off = 0; off < len;) {
      // A piece is 0 to 69 bytes, so empty updates occur, as do pieces longer than a block.
      size_t take = std::min<size_t>(len - off, rng() % 70);
      Sha256Update(&ctx, m.data() + off, take);
      off += take;
    }
    uint8_t ours[32], theirs[32];
    Sha256Final(ours, &ctx);
    SHA256(reinterpret_cast<const uint8_t*>(m.data()), len, theirs);
    EXPECT_EQ(hex(ours, 32), hex(theirs, 32)) << "length " << len;
  }
}

int gCalls = 0;
// n is a length in bytes, so the counter grows by blocks and not by calls. The real work is passed
// on to sha256_block, which keeps the digest correct.
void countingBlock(uint32_t* h, const void* blocks, size_t n) {
  gCalls += int(n / 64);
  sha256_block(h, blocks, n);
}

TEST(Sha256, SetupReplacesBlockFunctionAndNullDigestUsesOwnBuffer) {
  Sha256Context ctx;
  Sha256Init(&ctx);
  // Init alone is enough in the test above; the replacement goes in after it and before the first
  // data.
  Sha256Setup(&ctx, countingBlock);
  Sha256Update(&ctx, "abc", 3);
  uint8_t out[32];
  Sha256Final(out, &ctx);
  // "abc" with its padding fills exactly one 64-byte block, hence a count of 1.
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(hex(out, 32), digestOf("abc"));

  // With a null output array the digest is read through the returned pointer.
  uint8_t* shared = Sha256Digest("abc", 3, nullptr);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(hex(shared, 32), digestOf("abc"));
}

}  // namespace
