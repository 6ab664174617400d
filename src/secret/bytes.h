// Byte helpers shared by the ciphers and the digest: big-endian words, and clearing key
// material and plain text in a way the compiler cannot drop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zt::detail {

inline void wipe(void* p, size_t n) {
  if (p && n) explicit_bzero(p, n);
}

inline uint32_t loadBE(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void storeBE(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

}  // namespace zt::detail
