// A small cipher-settings section for the tests: two key ids with two model rows each and an
// end row, distinct material per row, non-trivial byte orders.
#pragma once

#include <memory>
#include <string>

#include "cf/array.h"
#include "cf/data.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "secret/cipher_keys.h"

namespace testfix {

// Fills the key with bytes that depend on the seed and the position, wrapping at 256. Seed 1
// starts 32, 39, 46, and seed 2 starts at 63, so a wrong row or a wrong byte order changes the
// result.
inline cf::Ref<cf::Dictionary> keyRow(int64_t keyID, int64_t modelID, size_t n, uint8_t seed) {
  std::vector<uint8_t> material(n);
  for (size_t i = 0; i < n; ++i) material[i] = uint8_t(seed * 31 + i * 7 + 1);
  return cf::Dictionary::create({{"KeyID", cf::Number::create(keyID)},
                                 {"ModelID", cf::Number::create(modelID)},
                                 {"Key", cf::Data::create(material)}});
}

// Wraps plain integers as Number objects, keeping their sequence.
inline cf::Ref<cf::Array> order(std::vector<int64_t> v) {
  std::vector<cf::Ref<cf::Object>> items;
  for (auto x : v) items.push_back(cf::Number::create(x));
  return cf::Array::create(items);
}

inline cf::Ref<cf::MutableDictionary> cipherSection() {
  // The row size n must match the length of the order list beside the table: 20 for AES and 8 for
  // DES, each list naming every index from 0 once.
  auto table = [](size_t n) {
    return cf::Array::create({keyRow(3, 7, n, 1), keyRow(3, 8, n, 2), keyRow(4, 7, n, 3), keyRow(4, 8, n, 4),
                              keyRow(0xFFFFFFFF, 0, n, 5)});
  };
  return cf::MutableDictionary::create(
      {{"AESKeys", table(20)},
       {"DESKeys", table(8)},
       {"AESKeyOrder", order({7, 3, 19, 0, 12, 5, 1, 16, 9, 14, 2, 18, 11, 4, 17, 8, 13, 6, 10, 15})},
       {"DESKeyOrder", order({5, 2, 7, 0, 3, 6, 1, 4})},
       {"FallbackKeyBlock", cf::str("q7Vd2LmX9pRt4BzK1wNe")}});
}

// Builds a new section on each call, so tests share no state.
inline std::unique_ptr<zt::CipherKeys> keys() { return zt::CipherKeys::fromSection(cipherSection().get()); }

}  // namespace testfix
