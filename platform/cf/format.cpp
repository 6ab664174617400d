// printf conversions plus "%@". Each conversion is handed to vsnprintf on its own, with the
// argument read at its real type, so the C rules apply unchanged around the object texts.
#include "cf/format.h"

#include <sys/types.h>

#include <cctype>
#include <cinttypes>
#include <cwchar>
#include <cstdio>
#include <cstring>

#include "cf/array.h"
#include "cf/data.h"
#include "cf/date.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "cf/string.h"
#include "cf/url.h"

namespace cf {

namespace {

// Formats one value with one conversion. The two flags stand only for a width or precision given
// as "*"; digits written in the format are already part of conv, so "%5.*d" passes the precision
// alone. The value arrives already read from the argument list, which is what lets print run twice
// on it.
template <class T>
void appendOne(std::string& out, const char* conv, int width, int precision, bool hasWidth, bool hasPrecision, T v) {
  auto print = [&](char* buf, size_t size) {
    if (hasWidth && hasPrecision) return std::snprintf(buf, size, conv, width, precision, v);
    if (hasWidth || hasPrecision) return std::snprintf(buf, size, conv, hasWidth ? width : precision, v);
    return std::snprintf(buf, size, conv, v);
  };
  char buf[128];
  int n = print(buf, sizeof buf);
  // A negative result is a formatting error, for example a wide string the current locale cannot
  // encode; the conversion then adds nothing.
  if (n < 0) return;
  // snprintf returns the full length without the terminator, so 127 characters still fit here,
  // while 128 take the second pass with a buffer of 129.
  if (static_cast<size_t>(n) < sizeof buf) {
    // Appending by length keeps a zero byte that "%c" may have produced.
    out.append(buf, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  print(big.data(), big.size());
  // Drops the terminator that snprintf needed room for.
  big.pop_back();
  out += big;
}

void describeInto(std::string& out, const Object* o, int indent);

void pad(std::string& out, int indent) { out.append(static_cast<size_t>(indent) * 4, ' '); }

// Nested values are quoted when they are not plain words, as the platform's descriptions do.
void describeNested(std::string& out, const Object* o, int indent) {
  // Strings are settled here and never reach describeInto from inside a container, so quoting
  // applies to nested strings only; a string that is itself the top value is printed bare.
  if (auto* s = dyn<String>(o)) {
    const std::string& t = s->utf8();
    // An empty string counts as not plain and shows as a pair of quotes, so that it stays visible
    // in a list.
    bool plain = !t.empty();
    // The unsigned type matters: isalnum is undefined for negative values, and bytes of 0x80 and
    // up must compare as such to leave UTF-8 letters unquoted.
    for (unsigned char c : t)
      if (!(std::isalnum(c) || c == '_' || c == '.' || c == '/' || c >= 0x80)) plain = false;
    if (plain) {
      out += t;
    } else {
      out += '"';
      for (char c : t) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
      }
      out += '"';
    }
    return;
  }
  describeInto(out, o, indent);
}

void describeInto(std::string& out, const Object* o, int indent) {
  if (!o) {
    out += "(null)";
    return;
  }
  // Bounds the recursion. Containers hold references and can be changed in place, so one may end
  // up inside itself; without this limit that would recurse until the stack ran out.
  if (indent > 64) {
    out += "...";
    return;
  }
  switch (o->typeID()) {
    case TypeID::String:
      out += static_cast<const String*>(o)->utf8();
      return;
    case TypeID::Number: {
      auto* n = static_cast<const Number*>(o);
      char buf[64];
      // Seventeen significant digits are enough to read the same double back, at the price of 0.1
      // showing as 0.10000000000000001. Unsigned values have their own branch so that those above
      // the signed 64-bit maximum do not print as negative.
      if (n->isReal())
        std::snprintf(buf, sizeof buf, "%.17g", n->doubleValue());
      else if (n->isUnsigned())
        std::snprintf(buf, sizeof buf, "%" PRIu64, n->uint64Value());
      else
        std::snprintf(buf, sizeof buf, "%" PRId64, n->int64Value());
      out += buf;
      return;
    }
    case TypeID::Boolean:
      out += static_cast<const Boolean*>(o)->value() ? "true" : "false";
      return;
    case TypeID::Date:
      out += static_cast<const Date*>(o)->description();
      return;
    case TypeID::Data: {
      static const char* hex = "0123456789abcdef";
      out += '<';
      const auto& b = static_cast<const Data*>(o)->bytes();
      for (size_t i = 0; i < b.size(); ++i) {
        // A space goes before every fourth byte but the first, so the bytes 1 to 5 give <01020304
        // 05>.
        if (i && i % 4 == 0) out += ' ';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 15];
      }
      out += '>';
      return;
    }
    case TypeID::URL:
      out += static_cast<const URL*>(o)->string();
      return;
    case TypeID::Array: {
      out += "(\n";
      const auto& items = static_cast<const Array*>(o)->items();
      for (size_t i = 0; i < items.size(); ++i) {
        pad(out, indent + 1);
        describeNested(out, items[i].get(), indent + 1);
        // The last item gets no comma, and an empty array still prints its two brackets on
        // separate lines.
        out += i + 1 < items.size() ? ",\n" : "\n";
      }
      pad(out, indent);
      out += ')';
      return;
    }
    case TypeID::Dictionary: {
      out += "{\n";
      // The map is ordered by key bytes, so equal dictionaries list their entries in the same
      // order.
      for (const auto& [k, v] : static_cast<const Dictionary*>(o)->entries()) {
        pad(out, indent + 1);
        // The key is wrapped in a String so that it follows the same quoting rule as a nested
        // value.
        auto key = String::create(k);
        describeNested(out, key.get(), indent + 1);
        out += " = ";
        describeNested(out, v.get(), indent + 1);
        out += ";\n";
      }
      pad(out, indent);
      out += '}';
      return;
    }
    case TypeID::Other: {
      char buf[48];
      std::snprintf(buf, sizeof buf, "<object %p>", static_cast<const void*>(o));
      out += buf;
      return;
    }
  }
}

}  // namespace

std::string describe(const Object* o) {
  std::string out;
  describeInto(out, o, 0);
  return out;
}

std::string formatV(const char* fmt, va_list ap) {
  std::string out;
  if (!fmt) return out;
  va_list args;
  // Working on a copy leaves the caller's list where it was; the caller still has to end its own.
  va_copy(args, ap);
  const char* p = fmt;
  while (*p) {
    const char* pct = std::strchr(p, '%');
    if (!pct) {
      out += p;
      break;
    }
    out.append(p, static_cast<size_t>(pct - p));
    // pct stays on the percent sign while q moves through the conversion, so an unknown one can be
    // copied out whole.
    const char* q = pct + 1;
    if (*q == '%') {
      out += '%';
      p = q + 1;
      continue;
    }
    // flags, width, precision, length, conversion
    std::string conv = "%";
    while (*q && std::strchr("-+ #0'", *q)) conv += *q++;
    bool hasWidth = false, hasPrecision = false;
    int width = 0, precision = 0;
    // Star arguments come before the value, width first, and must be taken in that order: "%*.*f"
    // with 8, 2 and 3.14159 gives 3.14 padded to eight columns.
    if (*q == '*') {
      hasWidth = true;
      width = va_arg(args, int);
      conv += *q++;
    } else {
      while (*q >= '0' && *q <= '9') conv += *q++;
    }
    // A dot without digits or a star stays in conv as it is, which C reads as precision zero.
    if (*q == '.') {
      conv += *q++;
      if (*q == '*') {
        hasPrecision = true;
        precision = va_arg(args, int);
        conv += *q++;
      } else {
        while (*q >= '0' && *q <= '9') conv += *q++;
      }
    }
    // The two-letter forms are tested before the one-letter ones, or "ll" would be taken as "l"
    // with a stray letter after it. "q" is rewritten as "ll", so vsnprintf sees only the standard
    // spelling.
    enum { None, hh, h, l, ll, j, z, t, L } len = None;
    if (q[0] == 'h' && q[1] == 'h') len = hh, q += 2, conv += "hh";
    else if (q[0] == 'h') len = h, ++q, conv += "h";
    else if (q[0] == 'l' && q[1] == 'l') len = ll, q += 2, conv += "ll";
    else if (q[0] == 'l') len = l, ++q, conv += "l";
    else if (q[0] == 'q') len = ll, ++q, conv += "ll";
    else if (q[0] == 'j') len = j, ++q, conv += "j";
    else if (q[0] == 'z') len = z, ++q, conv += "z";
    else if (q[0] == 't') len = t, ++q, conv += "t";
    else if (q[0] == 'L') len = L, ++q, conv += "L";
    char c = *q;
    // This leaves the whole loop, not just the conversion; text gathered so far is kept and va_end
    // still runs.
    if (!c) break;  // a lone trailing "%..." prints nothing
    conv += c;
    const char* s = conv.c_str();
    switch (c) {
      case '@': {
        auto* o = va_arg(args, const Object*);
        // The collected flags, width and precision have no effect on an object's text, and a null
        // object prints as (null).
        out += describe(o);
        break;
      }
      case 'd':
      case 'i':
        // Each length must read its exact type, or the arguments after it would be misread. "hh"
        // and "h" fall to the int case because variadic calls promote them; conv keeps the length,
        // so "%hhd" with 300 prints 44.
        if (len == ll || len == L) appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, long long));
        else if (len == l) appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, long));
        else if (len == j) appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, intmax_t));
        else if (len == z) appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, ssize_t));
        else if (len == t) appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, ptrdiff_t));
        else appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, int));
        break;
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        if (len == ll || len == L) appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, unsigned long long));
        else if (len == l) appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, unsigned long));
        else if (len == j) appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, uintmax_t));
        else if (len == z) appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, size_t));
        else if (len == t) appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, ptrdiff_t));
        else appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, unsigned));
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        // A float argument has been promoted to double by the call, so only "L" needs a different
        // read.
        if (len == L) appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, long double));
        else appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, double));
        break;
      case 'c':
        appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, int));
        break;
      case 's': {
        if (len == l) {
          const wchar_t* w = va_arg(args, const wchar_t*);
          appendOne(out, s, width, precision, hasWidth, hasPrecision, w ? w : L"(null)");
          break;
        }
        const char* str = va_arg(args, const char*);
        // Null is replaced before the call, since passing it to "%s" is undefined in C.
        appendOne(out, s, width, precision, hasWidth, hasPrecision, str ? str : "(null)");
        break;
      }
      case 'p':
        appendOne(out, s, width, precision, hasWidth, hasPrecision, va_arg(args, void*));
        break;
      // The pointer is still taken from the list, so that later conversions get their own
      // arguments.
      case 'n':
        // Writing through a pointer taken from the arguments is never done.
        (void)va_arg(args, void*);
        break;
      default:
        // An unknown conversion is copied as it stands and takes no argument.
        out.append(pct, static_cast<size_t>(q + 1 - pct));
        break;
    }
    p = q + 1;
  }
  va_end(args);
  return out;
}

std::string format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // The text is held in a local so that va_end runs before the return.
  std::string s = formatV(fmt, ap);
  va_end(ap);
  return s;
}

}  // namespace cf
