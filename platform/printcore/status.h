// Status codes of the printing layer. Zero is success; the framework hands any other value on
// unchanged, so each code has one meaning.
#pragma once

#include <cstdint>

namespace pc {

using OSStatus = int32_t;

inline constexpr OSStatus kPMNoError = 0;
// An argument is missing or out of range.
inline constexpr OSStatus kPMInvalidParameter = -50;
// An allocation failed.
inline constexpr OSStatus kPMOutOfMemory = -108;
// Something failed that has no code of its own (a conversion, a malformed flattened form).
inline constexpr OSStatus kPMGeneralError = -30870;
// The store holds no value under the key, or the session no data under it.
inline constexpr OSStatus kPMKeyNotFound = -30895;
// The page format has no paper, or the session no current printer.
inline constexpr OSStatus kPMObjectNotFound = -30897;

}  // namespace pc
