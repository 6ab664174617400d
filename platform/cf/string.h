// Strings: Unicode text kept as valid UTF-8. Lengths, indexes and ranges are counted in UTF-16
// code units, as the platform's text APIs count them.
#pragma once

#include <string>
#include <string_view>

#include "cf/object.h"

namespace cf {

struct Range {
  int64_t location = 0;
  int64_t length = 0;
};

class String : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::String;
  static bool classof(const Object* o) { return o->typeID() == kTypeID; }

  // Invalid UTF-8 is replaced by U+FFFD, so a String always holds valid text.
  static Ref<String> create(std::string_view utf8);
  static Ref<String> createUTF16(std::u16string_view utf16);
  // printf-style formatting of C values (no "%@"; see format.h for object formatting).
  static Ref<String> createFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  TypeID typeID() const override { return kTypeID; }

  const std::string& utf8() const noexcept { return s_; }
  const char* c_str() const noexcept { return s_.c_str(); }
  std::u16string utf16() const;
  bool empty() const noexcept { return s_.empty(); }

  // Length in UTF-16 code units.
  int64_t length() const;
  // The UTF-16 code unit at an index (0 when out of range).
  char16_t characterAt(int64_t index) const;
  // A new string of the code units in range (clamped to the string).
  Ref<String> substring(Range r) const;

  bool equals(std::string_view other) const noexcept { return s_ == other; }
  // Case-insensitive comparison by Unicode case folding: -1, 0, 1.
  int compareCaseInsensitive(const String& other) const;
  int compare(const String& other) const noexcept { return s_.compare(other.s_) < 0 ? -1 : (s_ == other.s_ ? 0 : 1); }
  bool hasPrefix(std::string_view p) const noexcept { return s_.starts_with(p); }
  bool hasSuffix(std::string_view p) const noexcept { return s_.ends_with(p); }
  bool contains(std::string_view p) const noexcept { return s_.find(p) != std::string::npos; }

  // Unicode Normalization Form C.
  Ref<String> normalizedNFC() const;

 protected:
  explicit String(std::string utf8) : s_(std::move(utf8)) {}
  std::string s_;
  template <class T, class... A>
  friend Ref<T> make(A&&...);
};

class MutableString : public String {
 public:
  static bool classof(const Object* o) { return o->typeID() == kTypeID && o->isMutable(); }
  static Ref<MutableString> create(std::string_view utf8 = {});
  static Ref<MutableString> createCopy(const String& s) { return create(s.utf8()); }

  bool isMutable() const override { return true; }

  void append(std::string_view utf8);
  void append(const String& s) { s_ += s.utf8(); }
  void setString(std::string_view utf8);
  // Replaces the UTF-16 range (clamped) with the given text.
  void replace(Range r, std::string_view utf8);
  void normalizeNFC();

 private:
  explicit MutableString(std::string utf8) : String(std::move(utf8)) {}
  template <class T, class... A>
  friend Ref<T> make(A&&...);
};

// Shorthand used everywhere for literal keys.
inline Ref<String> str(std::string_view utf8) { return String::create(utf8); }

// UTF conversions shared by the layers; invalid input is replaced by U+FFFD.
std::string toUTF8(std::u16string_view utf16);
std::u16string toUTF16(std::string_view utf8);
// Whether the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool isValidUTF8(std::string_view bytes);

}  // namespace cf
