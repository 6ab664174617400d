// Clearing key material and plain text from memory in a way the compiler cannot drop.
#pragma once

#include <cstddef>
#include <cstring>

namespace zt::detail {

inline void wipe(void* p, size_t n) {
  if (p && n) explicit_bzero(p, n);
}

}  // namespace zt::detail
