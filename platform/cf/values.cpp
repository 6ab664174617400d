/*
 * Implements the value objects that property lists are made of, plus URLs, and the equality and
 * deep copy that work across them. The container create functions drop null entries and the
 * mutators store none, which lets the other code use elements without checking. Dates are seconds
 * from a reference date and pass through Unix time on their way to and from text, using the
 * calendar helpers. A URL keeps one string that its accessors split again on each call. equal and
 * deepCopy switch on typeID and recurse through containers.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "cf/array.h"
#include "cf/copy.h"
#include "cf/data.h"
#include "cf/date.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "cf/url.h"

namespace cf {

// ---- numbers and booleans

Ref<Number> Number::create(int64_t v) { return make<Number>(v); }
Ref<Number> Number::create(double v) { return make<Number>(v); }
Ref<Number> Number::createUnsigned(uint64_t v) { return make<Number>(v, true); }

int64_t Number::int64Value() const noexcept {
  // An unsigned number saturates without a look at its value; parseInteger picks that form just
  // for values above INT64_MAX.
  if (unsigned_) return std::numeric_limits<int64_t>::max();
  if (!real_) return i_;
  if (std::isnan(d_)) return 0;
  // The constant is 2^63, the first double past INT64_MAX. Casting a double outside the target
  // range is undefined, so both ends saturate first. In between, the cast truncates towards zero:
  // -2.9 gives -2.
  if (d_ >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (d_ <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d_);
}

uint64_t Number::uint64Value() const noexcept {
  if (!real_) return static_cast<uint64_t>(i_);
  // NaN and anything at or below -2^63 share one answer, the bit pattern of INT64_MIN.
  if (std::isnan(d_) || d_ <= -9.2233720368547758e18) return static_cast<uint64_t>(std::numeric_limits<int64_t>::min());
  if (d_ >= 1.8446744073709552e19) return std::numeric_limits<uint64_t>::max();
  // A negative real goes through int64_t because casting it straight to unsigned is undefined.
  // -1.5 becomes -1 and then 2^64-1, the same wrap a negative integer gets above.
  return d_ < 0 ? static_cast<uint64_t>(static_cast<int64_t>(d_)) : static_cast<uint64_t>(d_);
}

int32_t Number::int32Value() const noexcept {
  int64_t v = int64Value();
  // Out-of-range values stick at the nearest limit instead of losing their high bits: 2^40 gives
  // INT32_MAX.
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool Number::equals(const Number& o) const noexcept {
  // The flag is compared too, since -1 and 2^64-1 have the same 64 stored bits. Once either side
  // is real both compare as doubles, and then NaN equals nothing, itself included.
  if (!real_ && !o.real_) return i_ == o.i_ && unsigned_ == o.unsigned_;
  return doubleValue() == o.doubleValue();
}

// The object is made on the first call, and initialising a local static is thread-safe. The extra
// retain keeps the count from reaching zero when callers release their references.
Boolean* Boolean::trueValue() {
  static Boolean* t = [] {
    auto* b = new Boolean(true);
    b->retain();  // never freed
    return b;
  }();
  return t;
}

Boolean* Boolean::falseValue() {
  static Boolean* f = [] {
    auto* b = new Boolean(false);
    b->retain();
    return b;
  }();
  return f;
}

// ---- dates

Ref<Date> Date::create(double t) { return make<Date>(t); }

Ref<Date> Date::now() {
  timespec ts{};
  // The system clock counts from 1970, so the distance to the reference date is taken off.
  clock_gettime(CLOCK_REALTIME, &ts);
  return create(static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9 - kAbsoluteTimeIntervalSince1970);
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the very end. January and February
  // therefore belong to the year before.
  y -= m <= 2;
  // An era is 400 years or 146097 days, after which the calendar repeats. The adjustment makes the
  // division round down for negative years. For 2000-03-01 era is 5 and the rest is 0, giving 5 *
  // 146097 - 719468 = 11017.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, with the same March-based years: day 11017 gives era 5, day 0 of
// the era, and so 2000-03-01.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365: one per 1460 days, given back per century,
  // with the last term covering the final day of the era.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February were counted with the previous March-based year, so the civil year is one
  // higher.
  y += m <= 2;
}

std::string formatUnix(double unix, int offsetSeconds, bool iso) {
  // NaN and the infinities are shown as the start of 1970. The clamp after this keeps the cast to
  // int64_t in range.
  if (!std::isfinite(unix)) unix = 0;
  double clamped = std::clamp(unix, -3.0e14, 3.0e14);
  // floor rather than truncation, so half a second before 1970 falls in the last second of 1969.
  // Fractions are not printed.
  auto secs = static_cast<int64_t>(std::floor(clamped)) + offsetSeconds;
  // Division rounded down, which keeps rem within 0 to 86399: secs -1 gives day -1 and rem 86399,
  // or 23:59:59.
  int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  int64_t rem = secs - days * 86400;
  int64_t y;
  unsigned m, d;
  civilFromDays(days, y, m, d);
  char buf[96];
  int hh = static_cast<int>(rem / 3600), mm = static_cast<int>(rem / 60 % 60), ss = static_cast<int>(rem % 60);
  if (iso) {
    // Years before 1 get a sign and keep four digits, so the reader takes them back.
    std::snprintf(buf, sizeof buf, "%s%04lld-%02u-%02uT%02d:%02d:%02dZ", y < 0 ? "-" : "",
                  static_cast<long long>(y < 0 ? -y : y), m, d, hh, mm, ss);
  } else {
    // The offset is split by absolute value with the sign printed apart: -12600 seconds is -210
    // minutes and prints as -0330.
    int off = offsetSeconds / 60;
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d %c%02d%02d", static_cast<long long>(y), m, d,
                  hh, mm, ss, off < 0 ? '-' : '+', std::abs(off) / 60, std::abs(off) % 60);
  }
  return buf;
}

// Reads exactly n decimal digits at pos and fails if the text is too short. Callers pass at most
// 10 digits, which fit in out without overflow.
bool digits(std::string_view s, size_t pos, size_t n, int64_t& out) {
  if (pos + n > s.size()) return false;
  out = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

std::string Date::iso8601() const { return formatUnix(unixTime(), 0, true); }

std::string Date::description() const {
  // The clamped time serves just to look up the local offset; the text is formatted from the full
  // time.
  time_t t = static_cast<time_t>(std::clamp(unixTime(), -6.0e10, 6.0e10));
  struct tm lt {};
  localtime_r(&t, &lt);
  return formatUnix(unixTime(), static_cast<int>(lt.tm_gmtoff), false);
}

std::optional<double> Date::parseISO8601(std::string_view s) {
  // [-]YYYY-MM-DDTHH:MM:SS[.fff](Z|+HH:MM|-HH:MM|+HHMM)
  size_t p = 0;
  bool neg = false;
  // The sign is stepped over first, so the search below finds the hyphen after the year and not a
  // leading minus.
  if (p < s.size() && (s[p] == '-' || s[p] == '+')) neg = s[p++] == '-';
  size_t yEnd = s.find('-', p);
  if (yEnd == std::string_view::npos || yEnd - p < 4 || yEnd - p > 10) return std::nullopt;
  int64_t y, mo, d, h, mi, se;
  if (!digits(s, p, yEnd - p, y)) return std::nullopt;
  if (neg) y = -y;
  p = yEnd + 1;
  // digits proves the two digits exist, and the size test then covers the separator after them.
  // The day, hour and minute follow the same pattern.
  if (!digits(s, p, 2, mo) || p + 2 >= s.size() || s[p + 2] != '-') return std::nullopt;
  p += 3;
  if (!digits(s, p, 2, d) || p + 2 >= s.size() || s[p + 2] != 'T') return std::nullopt;
  p += 3;
  if (!digits(s, p, 2, h) || p + 2 >= s.size() || s[p + 2] != ':') return std::nullopt;
  p += 3;
  if (!digits(s, p, 2, mi) || p + 2 >= s.size() || s[p + 2] != ':') return std::nullopt;
  p += 3;
  if (!digits(s, p, 2, se)) return std::nullopt;
  p += 2;
  // Second 60 is let through for leap seconds and rolls into the next minute in the sum below.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return std::nullopt;
  double frac = 0;
  if (p < s.size() && s[p] == '.') {
    ++p;
    // Each digit is weighted by a tenth of the one before: .25 adds 2 * 0.1 and 5 * 0.01. A point
    // with no digit after it is refused.
    double scale = 0.1;
    size_t start = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
      frac += (s[p] - '0') * scale;
      scale /= 10;
      ++p;
    }
    if (p == start) return std::nullopt;
  }
  // A zone is required: text that ends after the seconds is refused.
  int64_t offset = 0;
  if (p < s.size() && s[p] == 'Z') {
    ++p;
  } else if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
    int sign = s[p] == '-' ? -1 : 1;
    ++p;
    int64_t oh, om;
    if (!digits(s, p, 2, oh)) return std::nullopt;
    p += 2;
    if (p < s.size() && s[p] == ':') ++p;
    if (!digits(s, p, 2, om)) return std::nullopt;
    p += 2;
    offset = sign * (oh * 3600 + om * 60);
  } else {
    return std::nullopt;
  }
  // The whole text must be used up, so trailing characters fail, blanks included; the XML reader
  // trims before calling.
  if (p != s.size()) return std::nullopt;
  int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  // The offset is subtracted to reach UTC: 12:00:00+02:00 is 10:00:00Z. Whole seconds are summed
  // as integers, and the fraction is added last.
  double unix = static_cast<double>(days * 86400 + h * 3600 + mi * 60 + se - offset) + frac;
  return unix - kAbsoluteTimeIntervalSince1970;
}

// ---- data

Ref<Data> Data::create(std::span<const uint8_t> b) { return make<Data>(std::vector<uint8_t>(b.begin(), b.end())); }
Ref<Data> Data::create(const void* bytes, size_t n) {
  auto* p = static_cast<const uint8_t*>(bytes);
  // A null pointer gives empty data whatever n says.
  return make<Data>(p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>());
}
Ref<MutableData> MutableData::create(std::span<const uint8_t> b) {
  return make<MutableData>(std::vector<uint8_t>(b.begin(), b.end()));
}

// ---- arrays

Ref<Array> Array::create(std::vector<Ref<Object>> items) {
  // Nulls are removed rather than refused, so later items move down: a, null, b becomes a, b with
  // count 2.
  std::erase(items, nullptr);
  return make<Array>(std::move(items));
}

// A linear search by value through equal(), so a different object with the same content matches.
// Null finds nothing and gives -1.
int64_t Array::indexOf(const Object* v) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (equal(items_[i].get(), v)) return static_cast<int64_t>(i);
  return -1;
}

Ref<MutableArray> MutableArray::create(std::vector<Ref<Object>> items) {
  std::erase(items, nullptr);
  return make<MutableArray>(std::move(items));
}

void MutableArray::append(Ref<Object> v) {
  if (v) items_.push_back(std::move(v));
}

void MutableArray::insert(int64_t i, Ref<Object> v) {
  if (!v) return;
  // An index out of range is pulled to the nearest end: a negative one inserts at the front, a
  // large one appends.
  i = std::clamp<int64_t>(i, 0, count());
  items_.insert(items_.begin() + i, std::move(v));
}

void MutableArray::set(int64_t i, Ref<Object> v) {
  if (!v) return;
  // The index may be one past the end, which appends; anything further out, or negative, is
  // ignored because it would leave a gap.
  if (i >= 0 && i < count())
    items_[static_cast<size_t>(i)] = std::move(v);
  else if (i == count())
    items_.push_back(std::move(v));
}

void MutableArray::removeAt(int64_t i) {
  if (i >= 0 && i < count()) items_.erase(items_.begin() + i);
}

// ---- dictionaries

Ref<Dictionary> Dictionary::create(Map m) {
  std::erase_if(m, [](const auto& kv) { return !kv.second; });
  return make<Dictionary>(std::move(m));
}

// The pointer is borrowed: it carries no reference of its own, so a caller that keeps it past a
// change to the dictionary must retain it.
Object* Dictionary::get(std::string_view key) const noexcept {
  auto it = m_.find(key);
  return it == m_.end() ? nullptr : it->second.get();
}

std::vector<Ref<String>> Dictionary::keys() const {
  std::vector<Ref<String>> out;
  out.reserve(m_.size());
  for (const auto& kv : m_) out.push_back(String::create(kv.first));
  return out;
}

Ref<MutableDictionary> MutableDictionary::create(Map m) {
  std::erase_if(m, [](const auto& kv) { return !kv.second; });
  return make<MutableDictionary>(std::move(m));
}

void MutableDictionary::set(std::string_view key, Ref<Object> v) {
  // Setting null removes the key, which keeps null values out of the map.
  if (!v) {
    auto it = m_.find(key);
    if (it != m_.end()) m_.erase(it);
    return;
  }
  // Looking up by view first means a key string is built just when the entry is new.
  auto it = m_.find(key);
  if (it != m_.end())
    it->second = std::move(v);
  else
    m_.emplace(std::string(key), std::move(v));
}

void MutableDictionary::add(std::string_view key, Ref<Object> v) {
  // Unlike set, this keeps the existing value when the key is present, and null does nothing.
  if (v && !contains(key)) m_.emplace(std::string(key), std::move(v));
}

// ---- URLs

namespace {
// The slash counts as unreserved so a whole path can be encoded in one go. A component given to
// appending() thus keeps its slashes and may add several levels.
bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}
// Works on bytes, so a multi-byte UTF-8 character becomes several escapes: é gives %C3%A9. A
// percent sign is itself escaped as %25.
std::string percentEncode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
std::string percentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both hex digits must be present; otherwise the percent sign is kept as text, so %41%4 gives
    // A%4.
    if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 &&
        hexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      // The loop's own increment steps over the third character of the escape.
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}
}  // namespace

Ref<URL> URL::create(std::string_view text) {
  size_t colon = text.find(':');
  // Text without a colon, or starting with one, has no scheme. Up to the colon a letter must come
  // first, then letters, digits, plus, hyphen or point, so /tmp/a:b gives null at its slash. What
  // follows the colon is not checked.
  if (colon == std::string_view::npos || colon == 0) return nullptr;
  for (size_t i = 0; i < colon; ++i) {
    char c = text[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' ||
                                                                            c == '-' || c == '.'));
    if (!ok) return nullptr;
  }
  return make<URL>(std::string(text));
}

Ref<URL> URL::createFileURL(std::string_view path, bool isDirectory) {
  std::string p(path);
  if (isDirectory && (p.empty() || p.back() != '/')) p += '/';
  return make<URL>("file://" + percentEncode(p));
}

std::string URL::scheme() const {
  std::string s = s_.substr(0, s_.find(':'));
  // Lower case lets isFileURL() match however the scheme was written.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

namespace {
// Splits "scheme://authority/path?query#fragment".
void splitURL(const std::string& s, std::string& authority, std::string& path) {
  size_t p = s.find(':');
  p = p == std::string::npos ? 0 : p + 1;
  // Without the two slashes there is no authority, and the text after the colon is the path:
  // mailto:a@b gives an empty authority and the path a@b.
  if (s.compare(p, 2, "//") == 0) {
    size_t a = p + 2;
    size_t e = s.find_first_of("/?#", a);
    authority = s.substr(a, e == std::string::npos ? std::string::npos : e - a);
    p = e == std::string::npos ? s.size() : e;
  }
  size_t e = s.find_first_of("?#", p);
  path = s.substr(p, e == std::string::npos ? std::string::npos : e - p);
}
}  // namespace

std::string URL::path() const {
  std::string a, p;
  splitURL(s_, a, p);
  std::string d = percentDecode(p);
  // One trailing slash is dropped so a directory URL gives a plain path, but the root stays a
  // single slash.
  if (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

std::string URL::host() const {
  std::string a, p;
  splitURL(s_, a, p);
  // Everything up to the last at sign is user information and is cut off before the host is read.
  size_t at = a.rfind('@');
  if (at != std::string::npos) a = a.substr(at + 1);
  // An IPv6 address is bracketed because it holds colons itself: [::1]:80 gives ::1.
  if (!a.empty() && a[0] == '[') {
    size_t e = a.find(']');
    return e == std::string::npos ? a.substr(1) : a.substr(1, e - 1);
  }
  size_t c = a.rfind(':');
  return c == std::string::npos ? a : a.substr(0, c);
}

int URL::port() const {
  std::string a, p;
  splitURL(s_, a, p);
  size_t at = a.rfind('@');
  if (at != std::string::npos) a = a.substr(at + 1);
  size_t close = a.rfind(']');
  size_t c = a.rfind(':');
  // A colon before the closing bracket belongs to an IPv6 address, so [::1] has no port. A colon
  // with nothing after it gives -1 too.
  if (c == std::string::npos || (close != std::string::npos && c < close) || c + 1 >= a.size()) return -1;
  int v = 0;
  for (size_t i = c + 1; i < a.size(); ++i) {
    // Testing v before each further digit stops long digit strings before the int can overflow.
    if (a[i] < '0' || a[i] > '9' || v > 65535) return -1;
    v = v * 10 + (a[i] - '0');
  }
  return v <= 65535 ? v : -1;
}

Ref<URL> URL::appending(std::string_view component, bool isDirectory) const {
  std::string s = s_;
  if (s.empty() || s.back() != '/') s += '/';
  s += percentEncode(component);
  if (isDirectory) s += '/';
  return make<URL>(s);
}

// ---- equality and copies

bool equal(const Object* a, const Object* b) {
  // One object equals itself without a look inside, which also covers two nulls, and a NaN number
  // compared with itself.
  if (a == b) return true;
  // A mutable string has the same type as an immutable one, so the two are equal when their text
  // is.
  if (!a || !b || a->typeID() != b->typeID()) return false;
  switch (a->typeID()) {
    case TypeID::String:
      return static_cast<const String*>(a)->utf8() == static_cast<const String*>(b)->utf8();
    case TypeID::Number:
      return static_cast<const Number*>(a)->equals(*static_cast<const Number*>(b));
    case TypeID::Boolean:
      return static_cast<const Boolean*>(a)->value() == static_cast<const Boolean*>(b)->value();
    case TypeID::Date:
      return static_cast<const Date*>(a)->absoluteTime() == static_cast<const Date*>(b)->absoluteTime();
    case TypeID::Data:
      return static_cast<const Data*>(a)->bytes() == static_cast<const Data*>(b)->bytes();
    case TypeID::URL:
      return static_cast<const URL*>(a)->string() == static_cast<const URL*>(b)->string();
    case TypeID::Array: {
      auto& x = static_cast<const Array*>(a)->items();
      auto& y = static_cast<const Array*>(b)->items();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (!equal(x[i].get(), y[i].get())) return false;
      return true;
    }
    case TypeID::Dictionary: {
      auto& x = static_cast<const Dictionary*>(a)->entries();
      auto& y = static_cast<const Dictionary*>(b)->entries();
      if (x.size() != y.size()) return false;
      // Both maps are walked in step. This relies on equal key sets coming out in the same order,
      // and the size check above keeps j from running past the end.
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
        if (i->first != j->first || !equal(i->second.get(), j->second.get())) return false;
      return true;
    }
    case TypeID::Other:
      // Objects of this type are equal by identity alone, which the pointer test at the top has
      // already settled.
      return false;
  }
  return false;
}

Ref<Object> deepCopy(const Object* o, Mutability m) {
  if (!o) return nullptr;
  bool leaves = m == Mutability::MutableContainersAndLeaves;
  bool containers = m != Mutability::Immutable;
  switch (o->typeID()) {
    case TypeID::String: {
      auto* s = static_cast<const String*>(o);
      if (leaves) return MutableString::create(s->utf8());
      // An immutable string can be shared, so the copy is a new reference to the same object. A
      // mutable one is duplicated, or later changes to it would show in the copy. Data follows the
      // same rule.
      if (!s->isMutable()) return Ref<Object>(const_cast<String*>(s));
      return String::create(s->utf8());
    }
    case TypeID::Data: {
      auto* d = static_cast<const Data*>(o);
      if (leaves) return MutableData::create(d->bytes());
      if (!d->isMutable()) return Ref<Object>(const_cast<Data*>(d));
      return Data::create(d->bytes());
    }
    case TypeID::Array: {
      std::vector<Ref<Object>> items;
      // Containers are rebuilt in each mode, immutable ones too, since their elements may be
      // mutable and need copying themselves.
      for (auto& v : static_cast<const Array*>(o)->items()) items.push_back(deepCopy(v.get(), m));
      if (containers) return MutableArray::create(std::move(items));
      return Array::create(std::move(items));
    }
    case TypeID::Dictionary: {
      Dictionary::Map map;
      for (auto& [k, v] : static_cast<const Dictionary*>(o)->entries()) map.emplace(k, deepCopy(v.get(), m));
      if (containers) return MutableDictionary::create(std::move(map));
      return Dictionary::create(std::move(map));
    }
    default:
      // Numbers, booleans, dates and URLs are immutable: sharing them is a copy.
      return Ref<Object>(const_cast<Object*>(o));
  }
}

}  // namespace cf
