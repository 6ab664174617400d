/*
 * Encrypts and decrypts buffers with AES in CBC mode, built up in layers. The key-block functions
 * hash 20 bytes into a key and an IV, the padded functions expand the key, handle the padding and
 * wipe their copies, and the CBC functions pass the data block by block to a block function.
 * Decryption needs AesSetKey followed by AesConvertKey, while encryption takes the schedule
 * straight from AesSetKey.
 */
#include "secret/aes.h"

#include <array>
#include <cstring>

#include "secret/sha256.h"
#include "secret/bytes.h"

namespace {

using zt::detail::loadBE;
using zt::detail::storeBE;

// The S-box, its inverse and the round tables are derived from GF(2^8) arithmetic at compile
// time; they equal the tables of the standard.
constexpr uint8_t xtime(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

// Adds up the doublings of a that the set bits of b select, with XOR as the addition. For 0x57
// times 3 that is 0x57 ^ 0xae = 0xf9.
constexpr uint8_t gmul(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = xtime(a);
    b >>= 1;
  }
  return r;
}

constexpr uint8_t rotl8(uint8_t x, int n) { return uint8_t((x << n) | (x >> (8 - n))); }

struct Tables {
  std::array<uint8_t, 256> sbox{}, inv{};
  std::array<std::array<uint32_t, 256>, 4> te{}, td{};
};

constexpr uint32_t ror8(uint32_t w) { return (w >> 8) | (w << 24); }

constexpr Tables makeTables() {
  Tables t;
  for (int x = 0; x < 256; ++x) {
    uint8_t inverse = 0;
    if (x) {  // x^254 is the multiplicative inverse
      uint8_t p = uint8_t(x), r = 1;
      // Square and multiply: p runs through x, x^2, x^4 and so on, and the set bits of 254 pick
      // which powers go into r.
      for (int e = 254; e; e >>= 1) {
        if (e & 1) r = gmul(r, p);
        p = gmul(p, p);
      }
      inverse = r;
    }
    uint8_t s = uint8_t(inverse ^ rotl8(inverse, 1) ^ rotl8(inverse, 2) ^ rotl8(inverse, 3) ^
                        rotl8(inverse, 4) ^ 0x63);
    t.sbox[size_t(x)] = s;
    t.inv[s] = uint8_t(x);
  }
  // This needs its own pass, because inv is filled in the order of s and is complete only after
  // the first loop.
  for (int x = 0; x < 256; ++x) {
    uint8_t s = t.sbox[size_t(x)], i = t.inv[size_t(x)];
    // Holds one S-box value times a column of the mix matrix: for x = 0, s is 0x63 and e is
    // 0xc66363a5. Each further table has the same word turned right by a byte, so te[1][0] is
    // 0xa5c66363.
    uint32_t e = uint32_t(gmul(s, 2)) << 24 | uint32_t(s) << 16 | uint32_t(s) << 8 | gmul(s, 3);
    uint32_t d = uint32_t(gmul(i, 14)) << 24 | uint32_t(gmul(i, 9)) << 16 |
                 uint32_t(gmul(i, 13)) << 8 | gmul(i, 11);
    for (size_t k = 0; k < 4; ++k) {
      t.te[k][size_t(x)] = e;
      t.td[k][size_t(x)] = d;
      e = ror8(e);
      d = ror8(d);
    }
  }
  return t;
}

constexpr Tables kT = makeTables();
static_assert(kT.sbox[0x00] == 0x63 && kT.sbox[0x53] == 0xed && kT.inv[0x63] == 0x00);

inline uint32_t subWord(uint32_t w) {
  return uint32_t(kT.sbox[w >> 24]) << 24 | uint32_t(kT.sbox[(w >> 16) & 0xff]) << 16 |
         uint32_t(kT.sbox[(w >> 8) & 0xff]) << 8 | kT.sbox[w & 0xff];
}

// The td tables undo the S-box before they multiply, so each byte goes through sbox first; the two
// cancel and only the inverse column mix remains.
inline uint32_t invMixColumn(uint32_t w) {
  return kT.td[0][kT.sbox[w >> 24]] ^ kT.td[1][kT.sbox[(w >> 16) & 0xff]] ^
         kT.td[2][kT.sbox[(w >> 8) & 0xff]] ^ kT.td[3][kT.sbox[w & 0xff]];
}

}  // namespace

int AesSetKey(AesKeySchedule* schedule, const uint8_t* key, size_t keyLength) {
  if (!schedule || !key || (keyLength != 16 && keyLength != 24 && keyLength != 32)) return 1;
  const size_t nk = keyLength / 4;
  const int rounds = int(nk) + 6;
  // A 32-byte key gives nk 8, 14 rounds and 60 words, which fills roundKeys exactly.
  const size_t total = 4 * size_t(rounds + 1);
  uint32_t* w = schedule->roundKeys;
  for (size_t i = 0; i < nk; ++i) w[i] = loadBE(key + 4 * i);
  uint8_t rcon = 1;
  for (size_t i = nk; i < total; ++i) {
    uint32_t t = w[i - 1];
    if (i % nk == 0) {
      // Every nk-th word is rotated by a byte, substituted and combined with a round constant that
      // doubles each time: 1, 2, 4 and on to 0x80, then 0x1b.
      t = subWord((t << 8) | (t >> 24)) ^ (uint32_t(rcon) << 24);
      rcon = xtime(rcon);
    } else if (nk > 6 && i % nk == 4) {
      // Only 32-byte keys get here, for words 12, 20, 28 and so on.
      t = subWord(t);
    }
    w[i] = w[i - nk] ^ t;
  }
  schedule->rounds = rounds;
  return 0;
}

// Must run once per schedule: a second call puts the round keys back in their first order but
// mixes them again.
void AesConvertKey(AesKeySchedule* schedule) {
  if (!schedule || schedule->rounds <= 0) return;
  uint32_t* rk = schedule->roundKeys;
  const int n = schedule->rounds;
  for (int i = 0, j = 4 * n; i < j; i += 4, j -= 4)
    for (int k = 0; k < 4; ++k) std::swap(rk[i + k], rk[j + k]);
  // The first and last round keys stay unmixed, because they are added where no column mix takes
  // place.
  for (int i = 4; i < 4 * n; ++i) rk[i] = invMixColumn(rk[i]);
}

void AesEncryptBlock(const AesKeySchedule* schedule, uint8_t* block) {
  if (!schedule || !block || schedule->rounds <= 0) return;
  const uint32_t* rk = schedule->roundKeys;
  uint32_t s0 = loadBE(block) ^ rk[0], s1 = loadBE(block + 4) ^ rk[1],
           s2 = loadBE(block + 8) ^ rk[2], s3 = loadBE(block + 12) ^ rk[3];
  const auto& te = kT.te;
  for (int r = 1; r < schedule->rounds; ++r) {
    rk += 4;
    // Each result takes its bytes from four different columns, which is the row shift, and the
    // tables substitute and mix in one lookup. All four results must exist before s0 to s3 may
    // change.
    uint32_t t0 = te[0][s0 >> 24] ^ te[1][(s1 >> 16) & 0xff] ^ te[2][(s2 >> 8) & 0xff] ^ te[3][s3 & 0xff] ^ rk[0];
    uint32_t t1 = te[0][s1 >> 24] ^ te[1][(s2 >> 16) & 0xff] ^ te[2][(s3 >> 8) & 0xff] ^ te[3][s0 & 0xff] ^ rk[1];
    uint32_t t2 = te[0][s2 >> 24] ^ te[1][(s3 >> 16) & 0xff] ^ te[2][(s0 >> 8) & 0xff] ^ te[3][s1 & 0xff] ^ rk[2];
    uint32_t t3 = te[0][s3 >> 24] ^ te[1][(s0 >> 16) & 0xff] ^ te[2][(s1 >> 8) & 0xff] ^ te[3][s2 & 0xff] ^ rk[3];
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  rk += 4;
  const auto& sb = kT.sbox;
  auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
    return (uint32_t(sb[a >> 24]) << 24 | uint32_t(sb[(b >> 16) & 0xff]) << 16 |
            uint32_t(sb[(c >> 8) & 0xff]) << 8 | sb[d & 0xff]) ^ k;
  };
  storeBE(block, last(s0, s1, s2, s3, rk[0]));
  storeBE(block + 4, last(s1, s2, s3, s0, rk[1]));
  storeBE(block + 8, last(s2, s3, s0, s1, rk[2]));
  storeBE(block + 12, last(s3, s0, s1, s2, rk[3]));
}

void AesDecryptBlock(const AesKeySchedule* schedule, uint8_t* block) {
  if (!schedule || !block || schedule->rounds <= 0) return;
  const uint32_t* rk = schedule->roundKeys;
  uint32_t s0 = loadBE(block) ^ rk[0], s1 = loadBE(block + 4) ^ rk[1],
           s2 = loadBE(block + 8) ^ rk[2], s3 = loadBE(block + 12) ^ rk[3];
  const auto& td = kT.td;
  for (int r = 1; r < schedule->rounds; ++r) {
    rk += 4;
    // The columns are taken in the opposite direction to encryption, s0, s3, s2, s1, which undoes
    // the row shift.
    uint32_t t0 = td[0][s0 >> 24] ^ td[1][(s3 >> 16) & 0xff] ^ td[2][(s2 >> 8) & 0xff] ^ td[3][s1 & 0xff] ^ rk[0];
    uint32_t t1 = td[0][s1 >> 24] ^ td[1][(s0 >> 16) & 0xff] ^ td[2][(s3 >> 8) & 0xff] ^ td[3][s2 & 0xff] ^ rk[1];
    uint32_t t2 = td[0][s2 >> 24] ^ td[1][(s1 >> 16) & 0xff] ^ td[2][(s0 >> 8) & 0xff] ^ td[3][s3 & 0xff] ^ rk[2];
    uint32_t t3 = td[0][s3 >> 24] ^ td[1][(s2 >> 16) & 0xff] ^ td[2][(s1 >> 8) & 0xff] ^ td[3][s0 & 0xff] ^ rk[3];
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  rk += 4;
  const auto& ib = kT.inv;
  auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
    return (uint32_t(ib[a >> 24]) << 24 | uint32_t(ib[(b >> 16) & 0xff]) << 16 |
            uint32_t(ib[(c >> 8) & 0xff]) << 8 | ib[d & 0xff]) ^ k;
  };
  storeBE(block, last(s0, s3, s2, s1, rk[0]));
  storeBE(block + 4, last(s1, s0, s3, s2, rk[1]));
  storeBE(block + 8, last(s2, s1, s0, s3, rk[2]));
  storeBE(block + 12, last(s3, s2, s1, s0, rk[3]));
}

void AesCbcEncryptBlocks(const AesKeySchedule* schedule, const uint8_t* in, uint8_t* out,
                         size_t length, uint8_t* iv, AesBlockFunction block) {
  if (!schedule || !in || !out || !iv || !block) return;
  for (size_t off = 0; off + 16 <= length; off += 16) {
    uint8_t b[16];
    for (int i = 0; i < 16; ++i) b[i] = uint8_t(in[off + size_t(i)] ^ iv[i]);
    block(schedule, b);
    std::memcpy(out + off, b, 16);
    std::memcpy(iv, b, 16);
  }
}

void AesCbcDecryptBlocks(const AesKeySchedule* schedule, const uint8_t* in, uint8_t* out,
                         size_t length, uint8_t* iv, AesBlockFunction block) {
  if (!schedule || !in || !out || !iv || !block) return;
  for (size_t off = 0; off + 16 <= length; off += 16) {
    uint8_t cipher[16], b[16];
    // Saved first, since writing to out destroys it when both buffers are the same, and the next
    // block needs it as its IV.
    std::memcpy(cipher, in + off, 16);
    std::memcpy(b, cipher, 16);
    block(schedule, b);
    for (int i = 0; i < 16; ++i) out[off + size_t(i)] = uint8_t(b[i] ^ iv[i]);
    std::memcpy(iv, cipher, 16);
  }
}

void AesCbcEncryptPadded(uint8_t* buffer, size_t length, int noPadding, const uint8_t* key32,
                         const uint8_t* iv16, size_t* outLength) {
  if (!buffer || !key32 || !iv16 || !outLength) return;
  size_t total = length;
  if (!noPadding) {
    // Length 20 gives 32 with twelve bytes of 0x0B; length 16 also gives 32, with sixteen bytes of
    // 0x0F.
    total = (length / 16 + 1) * 16;
    std::memset(buffer + length, int(total - length - 1), total - length);
  }
  AesKeySchedule ks;
  AesSetKey(&ks, key32, 32);
  uint8_t iv[16];
  std::memcpy(iv, iv16, 16);
  AesCbcEncryptBlocks(&ks, buffer, buffer, total, iv, AesEncryptBlock);
  zt::detail::wipe(&ks, sizeof ks);
  zt::detail::wipe(iv, sizeof iv);
  *outLength = total;
}

void AesCbcDecryptPadded(uint8_t* buffer, size_t length, const uint8_t* key32,
                         const uint8_t* iv16, int32_t* outLength, bool checkPadding) {
  if (!buffer || !key32 || !iv16 || !outLength) return;
  *outLength = 0;
  if (checkPadding && length % 16 != 0) {
    *outLength = -1;
    return;
  }
  // The last byte is read below, so an empty buffer must leave here.
  if (length == 0) return;
  AesKeySchedule ks;
  AesSetKey(&ks, key32, 32);
  AesConvertKey(&ks);
  uint8_t iv[16];
  std::memcpy(iv, iv16, 16);
  AesCbcDecryptBlocks(&ks, buffer, buffer, length, iv, AesDecryptBlock);
  zt::detail::wipe(&ks, sizeof ks);
  zt::detail::wipe(iv, sizeof iv);
  // The padding byte is one less than the count: a last byte of 0x0B in 32 bytes gives pad 12 and
  // a plain length of 20.
  const size_t pad = size_t(buffer[length - 1]) + 1;
  if (checkPadding) {
    // The limit of 16 also keeps the loop inside the buffer, which holds at least one whole block
    // here.
    bool valid = pad <= 16;
    for (size_t i = 1; valid && i <= pad; ++i) valid = buffer[length - i] == pad - 1;
    if (!valid) {
      zt::detail::wipe(buffer, length);
      *outLength = -1;
      return;
    }
  }
  *outLength = int32_t(length) - int32_t(pad);
  // Unchecked, a last byte of 0xFF makes pad 256. The cut is then held to the length, while
  // outLength goes negative for data shorter than that.
  const size_t cut = pad < length ? pad : length;
  std::memset(buffer + length - cut, 0, cut);
}

namespace {

// Kept as a local by the functions below, so the destructor wipes it when they return. The iv
// array has 32 bytes because a SHA-256 digest is that long.
struct DerivedKey {
  uint8_t key[32];
  uint8_t iv[32];  // first 16 bytes used
  explicit DerivedKey(const uint8_t* kb) {
    Sha256Digest(kb, 10, key);
    Sha256Digest(kb + 10, 10, iv);
  }
  ~DerivedKey() { zt::detail::wipe(this, sizeof *this); }
};

}  // namespace

void AesCbcEncryptWithKeyBlock(uint8_t* buffer, size_t length, int noPadding,
                               const uint8_t* keyBlock20, size_t* outLength) {
  if (!buffer || !keyBlock20 || !outLength) return;
  DerivedKey d(keyBlock20);
  AesCbcEncryptPadded(buffer, length, noPadding, d.key, d.iv, outLength);
}

void AesCbcDecryptWithKeyBlock(uint8_t* buffer, size_t length, const uint8_t* keyBlock20,
                               int32_t* outLength, bool checkPadding) {
  if (!buffer || !keyBlock20 || !outLength) return;
  DerivedKey d(keyBlock20);
  AesCbcDecryptPadded(buffer, length, d.key, d.iv, outLength, checkPadding);
}
