/*
 * Converts between UTF-8 and UTF-16 and implements the string classes, which store UTF-8 but count
 * in UTF-16 code units. decodeUTF8 and appendUTF8 handle single code points, and the conversions
 * are built on them. Text that comes in as bytes passes through sanitize, so the methods can take
 * s_ as valid and walk it without checking. Lookups by index scan or convert the string from its
 * start, so their cost grows with its length.
 */
#include "cf/string.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace cf {

namespace {

// Decodes one code point; returns false (and advances one byte) on a malformed sequence.
bool decodeUTF8(std::string_view s, size_t& i, char32_t& cp) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    cp = b;
    i += 1;
    return true;
  }
  int n;
  // The smallest code point this length may carry. C0 80 decodes to 0, below 0x80, and is refused
  // as overlong.
  char32_t min;
  if ((b & 0xE0) == 0xC0) {
    n = 1, cp = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    n = 2, cp = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    n = 3, cp = b & 0x07, min = 0x10000;
  } else {
    i += 1;
    return false;
  }
  if (i + n >= s.size()) {
    i += 1;
    return false;
  }
  for (int k = 1; k <= n; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    // Failure steps over one byte, not the whole sequence, so the next byte gets its own chance:
    // E2 41 is one malformed byte followed by the letter A.
    if ((c & 0xC0) != 0x80) {
      i += 1;
      return false;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    i += 1;
    return false;
  }
  i += n + 1;
  return true;
}

void appendUTF8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Each malformed byte becomes its own U+FFFD, so an encoded surrogate ED A0 80 turns into three of
// them.
std::string sanitize(std::string_view s) {
  if (isValidUTF8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    if (decodeUTF8(s, i, cp))
      appendUTF8(out, cp);
    else
      appendUTF8(out, 0xFFFD);
  }
  return out;
}

// UTF-8 byte offset of a UTF-16 index (clamped).
size_t byteOffsetOf(std::string_view s, int64_t index16) {
  size_t i = 0;
  int64_t u = 0;
  // An index in the middle of a surrogate pair lands after the whole character, so the offset does
  // not split a UTF-8 sequence.
  while (i < s.size() && u < index16) {
    char32_t cp = 0;
    decodeUTF8(s, i, cp);
    u += cp >= 0x10000 ? 2 : 1;
  }
  return i;
}

}  // namespace

bool isValidUTF8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    if (!decodeUTF8(s, i, cp)) return false;
  }
  return true;
}

std::string toUTF8(std::u16string_view u) {
  std::string out;
  out.reserve(u.size());
  for (size_t i = 0; i < u.size(); ++i) {
    char32_t c = u[i];
    // A high and a low surrogate join into one code point: D83D DE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = 0x1F600. A lone one becomes U+FFFD below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    appendUTF8(out, c);
  }
  return out;
}

std::u16string toUTF16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    if (!decodeUTF8(s, i, cp)) cp = 0xFFFD;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

Ref<String> String::create(std::string_view utf8) { return make<String>(sanitize(utf8)); }
Ref<String> String::createUTF16(std::u16string_view utf16) { return make<String>(toUTF8(utf16)); }

Ref<String> String::createFormat(const char* fmt, ...) {
  va_list ap, ap2;
  va_start(ap, fmt);
  // The first vsnprintf measures the text and uses up ap, so the second needs its own copy. A
  // formatting error gives an empty string.
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    std::vsnprintf(out.data(), out.size() + 1, fmt, ap2);
  }
  va_end(ap2);
  return create(out);
}

std::u16string String::utf16() const { return toUTF16(s_); }

int64_t String::length() const {
  int64_t n = 0;
  for (unsigned char c : s_) {
    // Counts lead bytes and skips continuation bytes. A lead of F0 or more starts a character past
    // U+FFFF, which takes two UTF-16 units.
    if ((c & 0xC0) != 0x80) n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

char16_t String::characterAt(int64_t index) const {
  if (index < 0) return 0;
  std::u16string u = utf16();
  return index < static_cast<int64_t>(u.size()) ? u[static_cast<size_t>(index)] : 0;
}

Ref<String> String::substring(Range r) const {
  std::u16string u = utf16();
  int64_t n = static_cast<int64_t>(u.size());
  int64_t loc = std::clamp<int64_t>(r.location, 0, n);
  // Limited to what remains after loc: location 3 with length 10 in a string of 5 units gives 2. A
  // cut through a surrogate pair leaves U+FFFD in the result.
  int64_t len = std::clamp<int64_t>(r.length, 0, n - loc);
  return createUTF16(std::u16string_view(u).substr(static_cast<size_t>(loc), static_cast<size_t>(len)));
}

int String::compareCaseInsensitive(const String& other) const {
  icu::UnicodeString a = icu::UnicodeString::fromUTF8(s_);
  icu::UnicodeString b = icu::UnicodeString::fromUTF8(other.s_);
  int8_t r = a.caseCompare(b, U_FOLD_CASE_DEFAULT);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

Ref<String> String::normalizedNFC() const {
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(err);
  // An ICU failure returns the text unchanged rather than null.
  if (U_FAILURE(err)) return create(s_);
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(s_);
  icu::UnicodeString n = nfc->normalize(u, err);
  if (U_FAILURE(err)) return create(s_);
  std::string out;
  n.toUTF8String(out);
  return create(out);
}

Ref<MutableString> MutableString::create(std::string_view utf8) { return make<MutableString>(sanitize(utf8)); }
// Each piece is sanitized by itself, so a multi-byte character split across two calls becomes
// replacement characters.
void MutableString::append(std::string_view utf8) { s_ += sanitize(utf8); }
void MutableString::setString(std::string_view utf8) { s_ = sanitize(utf8); }

void MutableString::replace(Range r, std::string_view utf8) {
  if (r.location < 0) r.location = 0;
  if (r.length < 0) r.length = 0;
  size_t b = byteOffsetOf(s_, r.location);
  size_t e = byteOffsetOf(s_, r.location + r.length);
  // sanitize returns a new string before s_ changes, so utf8 may point into this string's own
  // text.
  s_.replace(b, e - b, sanitize(utf8));
}

void MutableString::normalizeNFC() { s_ = normalizedNFC()->utf8(); }

}  // namespace cf
