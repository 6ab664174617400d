/*
 * Transforms one 64-bit block at a time under a key schedule the caller holds. KeyDecode reorders
 * the key bytes, MakeKey expands them into sixteen subkeys, and DesMain runs a block through them;
 * that last step can be repeated for further blocks with the same schedule. Direction matters only
 * in MakeKey, which stores the subkeys in reverse for decryption, so DesMain needs no such switch.
 * The combined lookup tables are built at compile time, and static assertions stop the build when
 * a bit table fails their checks.
 */
#include "secret/des.h"

#include <array>

namespace {

// Bit tables of the standard, positions counted from 1 at the most significant bit.
constexpr uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                             62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                             57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                             61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// Read only by the compile-time check below; DesMain forms the same expansion with shifts.
constexpr uint8_t kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                            12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                            22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// Takes 56 of the 64 key bits: positions 8, 16 and so on up to 64, the lowest bit of each byte,
// are absent and have no effect on the subkeys. The first 28 entries fill c in MakeKey, the last
// 28 fill d.
constexpr uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                              10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                              63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                              14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                              23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                              41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                              44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The counts add up to 28, so c and d are back at their starting values after the last round.
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint8_t kS[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// Output bit i (from the top of n bits) is input bit table[i] (from the top of inBits bits).
template <size_t N>
constexpr uint64_t permute(uint64_t in, int inBits, const uint8_t (&table)[N]) {
  uint64_t out = 0;
  for (size_t i = 0; i < N; ++i) out = (out << 1) | ((in >> (inBits - table[i])) & 1);
  return out;
}

struct Tables {
  uint8_t fp[64]{};                          // inverse of IP
  std::array<std::array<uint32_t, 64>, 8> sp{};  // S-box j and P combined, by raw 6-bit input
};

constexpr Tables makeTables() {
  Tables t;
  // kIP[0] is 58, so fp[57] becomes 1: the bit that IP moved from position 58 to 1 goes back to
  // 58.
  for (int i = 0; i < 64; ++i) t.fp[kIP[i] - 1] = uint8_t(i + 1);
  for (int j = 0; j < 8; ++j)
    for (int six = 0; six < 64; ++six) {
      // The outer two bits pick the row, the middle four the column. Input 45 (binary 101101)
      // means row 3, column 6; in box 0 that entry is 1, placed at bit 28, which P moves to bit 1,
      // so sp[0][45] is 2.
      int row = ((six >> 4) & 2) | (six & 1), col = (six >> 1) & 15;
      uint64_t s = uint64_t(kS[j][row][col]) << (28 - 4 * j);
      t.sp[size_t(j)][size_t(six)] = uint32_t(permute(s, 32, kP));
    }
  return t;
}

constexpr Tables kT = makeTables();

// Testing the 32 single-bit inputs is enough, because both forms only move or copy bits: the
// result for a word is the OR of the results for its set bits.
constexpr bool expansionMatchesTable() {
  for (int b = 0; b < 32; ++b) {
    uint32_t r = 1u << b;
    uint64_t e = permute(r, 32, kE);
    for (int j = 0; j < 8; ++j) {
      int k = (27 - 4 * j) & 31;
      uint32_t six = ((r >> k) | (r << ((32 - k) & 31))) & 63;
      if (six != ((e >> (42 - 6 * j)) & 63)) return false;
    }
  }
  return true;
}
static_assert(expansionMatchesTable());

// Catches an entry that repeats a value within its row, but not two entries swapped.
constexpr bool rowsArePermutations() {
  for (const auto& box : kS)
    for (const auto& row : box) {
      unsigned seen = 0;
      for (uint8_t v : row) seen |= 1u << v;
      if (seen != 0xffff) return false;
    }
  return true;
}
static_assert(rowsArePermutations());

}  // namespace

void KeyDecode(DesKeyState* state, const uint8_t* key8, const uint8_t* order8) {
  if (!state || !key8 || !order8) return;
  for (int i = 0; i < 8; ++i) {
    // The mask keeps the index inside the 8 key bytes whatever the order holds. A byte 0xA7
    // becomes the groups 10 and 7.
    uint8_t b = key8[order8[i] & 7];
    state->groups[2 * i] = uint8_t(b >> 4);
    state->groups[2 * i + 1] = uint8_t(b & 15);
  }
}

void MakeKey(const DesKeyState* state, int direction, DesKeySchedule* schedule) {
  if (!state || !schedule) return;
  uint64_t key = 0;
  for (uint8_t g : state->groups) key = (key << 4) | (g & 15);
  uint64_t cd = permute(key, 64, kPC1);
  uint32_t c = uint32_t(cd >> 28) & 0xfffffff, d = uint32_t(cd) & 0xfffffff;
  for (int r = 0; r < 16; ++r) {
    int s = kShifts[r];
    c = ((c << s) | (c >> (28 - s))) & 0xfffffff;
    d = ((d << s) | (d >> (28 - s))) & 0xfffffff;
    uint64_t k = permute(uint64_t(c) << 28 | d, 56, kPC2);
    // Any direction other than 1 gives the reversed order: the first subkey then lands in slot 15
    // and is used last.
    int slot = direction == 1 ? r : 15 - r;
    for (int j = 0; j < 8; ++j) schedule->subkeys[slot][j] = uint8_t((k >> (42 - 6 * j)) & 63);
  }
}

void DesMain(const DesKeySchedule* schedule, uint8_t* block) {
  if (!schedule || !block) return;
  uint64_t x = 0;
  for (int i = 0; i < 8; ++i) x = (x << 8) | block[i];
  x = permute(x, 64, kIP);
  uint32_t l = uint32_t(x >> 32), r = uint32_t(x);
  for (const auto& sub : schedule->subkeys) {
    // Group j of the expansion E(r) is bits 4j..4j+5 of r (counted from 1 at the top, wrapping).
    uint32_t f = 0;
    for (int j = 0; j < 8; ++j) {
      int k = (27 - 4 * j) & 31;
      uint32_t six = ((r >> k) | (r << ((32 - k) & 31))) & 63;
      // Each box's output reaches its own four bits of the word, so OR joins the eight lookups
      // without clashes.
      f |= kT.sp[size_t(j)][six ^ sub[j]];
    }
    uint32_t next = l ^ f;
    l = r;
    r = next;
  }
  // r goes into the upper half to undo the swap of the last round; without this, running the
  // reversed subkeys would not restore the block.
  x = permute(uint64_t(r) << 32 | l, 64, kT.fp);
  for (int i = 7; i >= 0; --i, x >>= 8) block[i] = uint8_t(x);
}

// Division drops the remainder before the 1 is added, so 13 gives (1 + 1) * 8 = 16.
size_t PaddingSizeRevision(size_t length, size_t* outSize) {
  size_t padded = (length / 8 + 1) * 8;
  if (outSize) *outSize = padded;
  return padded;
}
