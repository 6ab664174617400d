// Status codes of the object runtime: loading bundles, string tables and UI descriptions.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

inline constexpr int32_t kOK = 0;
// A null or empty argument.
inline constexpr int32_t kParamErr = -50;
// A file, folder or resource that is not there (a bundle, a table, a description).
inline constexpr int32_t kNotFound = -43;
// A file that is there but does not parse: a strings table or a description that is not a
// well-formed property list of the expected shape.
inline constexpr int32_t kMalformed = -3001;
// A class name the registry does not know.
inline constexpr int32_t kUnknownClass = -3002;
// A class that is known but not of the kind the place needs (a cell where a view belongs).
inline constexpr int32_t kWrongClass = -3003;
// A property a class does not have.
inline constexpr int32_t kUnknownProperty = -3004;
// A property value of the wrong type or out of range, or a reference to an unknown object.
inline constexpr int32_t kBadValue = -3005;
// An outlet the owner does not have, or a required outlet the description leaves unconnected.
inline constexpr int32_t kMissingOutlet = -3006;
// A bundle's library that cannot be loaded or has no class-registration function.
inline constexpr int32_t kLoadFailed = -3007;

// A status with the reason, naming the file and the place in it.
struct Error {
  int32_t status = kOK;
  std::string message;

  bool ok() const { return status == kOK; }
  explicit operator bool() const { return status != kOK; }
  static Error make(int32_t s, std::string m) { return {s, std::move(m)}; }
};

}  // namespace rt
