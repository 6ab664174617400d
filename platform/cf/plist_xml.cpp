// XML property lists: a SAX reader on libxml2 and the writer.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <mutex>
#include <vector>

#include "cf/array.h"
#include "cf/data.h"
#include "cf/date.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "cf/plist_private.h"
#include "cf/string.h"

namespace cf::plist::detail {

namespace {

// Plist is a wrapper that produces no object, Dict and Array open a Frame, and the others are
// leaves whose text is gathered until the end tag.
enum class Tag : uint8_t { Plist, Dict, Array, Key, String, Integer, Real, Date, Data, True, False };

// Switching on the first letter leaves at most three string comparisons per element. Matching is
// case-sensitive; an unknown name returns false, which start() turns into a failed parse.
bool tagOf(const xmlChar* name, Tag& t) {
  const char* n = reinterpret_cast<const char*>(name);
  switch (n[0]) {
    case 'a': if (!std::strcmp(n, "array")) { t = Tag::Array; return true; } break;
    case 'd':
      if (!std::strcmp(n, "dict")) { t = Tag::Dict; return true; }
      if (!std::strcmp(n, "data")) { t = Tag::Data; return true; }
      if (!std::strcmp(n, "date")) { t = Tag::Date; return true; }
      break;
    case 'f': if (!std::strcmp(n, "false")) { t = Tag::False; return true; } break;
    case 'i': if (!std::strcmp(n, "integer")) { t = Tag::Integer; return true; } break;
    case 'k': if (!std::strcmp(n, "key")) { t = Tag::Key; return true; } break;
    case 'p': if (!std::strcmp(n, "plist")) { t = Tag::Plist; return true; } break;
    case 'r': if (!std::strcmp(n, "real")) { t = Tag::Real; return true; } break;
    case 's': if (!std::strcmp(n, "string")) { t = Tag::String; return true; } break;
    case 't': if (!std::strcmp(n, "true")) { t = Tag::True; return true; } break;
  }
  return false;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The result is a view into the same characters, so it lives no longer than the text passed in.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Decimal or 0x-hexadecimal, optional sign; -2^63 to 2^64-1 as the platform reads them.
Ref<Number> parseInteger(std::string_view s) {
  s = trim(s);
  bool neg = false;
  // The sign is taken off by hand because the digits are read as unsigned, where from_chars
  // accepts no minus. A second sign therefore fails, as in --5.
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // At least one character must follow the prefix. A bare 0x stays decimal, from_chars stops at
  // the x, and the end check below refuses it.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return nullptr;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size()) return nullptr;
  if (neg) {
    // The magnitude may be one more than INT64_MAX, because -2^63 is representable. The
    // subtraction is done unsigned, where wrapping is defined, and then cast.
    if (v > static_cast<uint64_t>(INT64_MAX) + 1) return nullptr;
    return Number::create(static_cast<int64_t>(0 - v));
  }
  if (v > static_cast<uint64_t>(INT64_MAX)) return Number::createUnsigned(v);
  return Number::create(static_cast<int64_t>(v));
}

Ref<Number> parseReal(std::string_view s) {
  s = trim(s);
  if (s.empty() || s.size() > 400) return nullptr;
  char low[16];
  // Special values are matched on a lower-case copy. The longest, +infinity, has 9 characters, so
  // text too long for the buffer cannot be one of them.
  if (s.size() < sizeof low) {
    size_t n = 0;
    for (char c : s) low[n++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    std::string_view l(low, n);
    if (l == "nan" || l == "+nan" || l == "-nan") return Number::create(std::numeric_limits<double>::quiet_NaN());
    if (l == "inf" || l == "+inf" || l == "infinity" || l == "+infinity")
      return Number::create(std::numeric_limits<double>::infinity());
    if (l == "-inf" || l == "-infinity") return Number::create(-std::numeric_limits<double>::infinity());
  }
  // from_chars accepts a leading minus but no plus.
  if (s[0] == '+') s.remove_prefix(1);
  double d = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  // The end is checked before the error code, since an out-of-range result still reports where the
  // number stopped: 1e400x is refused here, while 1e400 goes on to strtod_l.
  if (end != s.data() + s.size()) return nullptr;
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves d untouched; the platform reads such text rounded (to zero, a
    // subnormal or infinity), as strtod does in the C locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    if (!cLocale) return nullptr;
    // strtod_l needs a terminated string, which a view does not promise.
    std::string text(s);
    d = strtod_l(text.c_str(), nullptr, cLocale);
  } else if (ec != std::errc()) {
    return nullptr;
  }
  return Number::create(d);
}

// Maps a character to its 6-bit value, or to -1 for a foreign one, -2 for white space and -3 for
// the padding sign. Taking an unsigned char keeps the index within 0 to 255.
int8_t b64value(unsigned char c) {
  static const auto table = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(a[i])] = static_cast<int8_t>(i);
    t[' '] = t['\t'] = t['\n'] = t['\r'] = -2;
    t['='] = -3;
    return t;
  }();
  return table[c];
}

// Strict base64: whitespace anywhere, padding only at the end, nothing else.
bool decodeBase64(std::string_view s, std::vector<uint8_t>& out) {
  out.reserve(s.size() / 4 * 3);
  // acc collects 6 bits per character and n counts the characters of the open group; four of them
  // make 24 bits, written out as three bytes.
  uint32_t acc = 0;
  int n = 0, pad = 0;
  for (unsigned char c : s) {
    int8_t v = b64value(c);
    if (v == -2) continue;
    if (v == -3) {
      ++pad;
      continue;
    }
    if (v < 0 || pad) return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    if (++n == 4) {
      out.push_back(static_cast<uint8_t>(acc >> 16));
      out.push_back(static_cast<uint8_t>(acc >> 8));
      out.push_back(static_cast<uint8_t>(acc));
      acc = 0;
      n = 0;
    }
  }
  // One left-over character carries 6 bits, too few for a byte. Padding may be left out, but when
  // present it must complete the group: two characters take two signs, three take one.
  if (n == 1 || pad > 2 || (pad && n + pad != 4)) return false;
  // Two characters hold 12 bits, of which the low 4 are dropped to leave one byte. Three hold 18
  // bits and give two bytes, with 2 bits dropped.
  if (n == 2) {
    out.push_back(static_cast<uint8_t>(acc >> 4));
  } else if (n == 3) {
    out.push_back(static_cast<uint8_t>(acc >> 10));
    out.push_back(static_cast<uint8_t>(acc >> 2));
  }
  return true;
}

// An open dict or array on the Reader's stack. end() moves its contents into the finished object,
// so nothing is shared with the Frame afterwards.
struct Frame {
  Tag tag;
  std::vector<Ref<Object>> items;  // array elements
  Dictionary::Map map;             // dictionary entries
  std::string key;                 // the key awaiting its value
  bool haveKey = false;
};

// Builds the object tree from libxml2's callbacks. start() pushes a Frame or begins a leaf, text()
// collects the leaf's characters, and end() makes the value and hands it to add(), which stores it
// in the enclosing Frame or as root_. The state flags are not reset, so an instance serves one
// run().
class Reader {
 public:
  Reader(Mutability m, const Limits& l) : m_(m), limits_(l) { stack_.reserve(16); }

  Ref<Object> run(std::span<const uint8_t> bytes) {
    // libxml2 takes the length as an int, so larger input is refused before the cast.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
    xmlParserCtxtPtr ctxt = context();
    if (!ctxt) return nullptr;
    ctxt_ = ctxt;
    xmlParserInputBufferPtr buf = xmlParserInputBufferCreateMem(
        reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), XML_CHAR_ENCODING_NONE);
    if (!buf) return nullptr;
    xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buf, XML_CHAR_ENCODING_NONE);
    if (!input) {
      // Until the stream exists the buffer is still ours to free; afterwards the stream owns it.
      xmlFreeParserInputBuffer(buf);
      return nullptr;
    }
    if (inputPush(ctxt, input) < 0) {
      xmlFreeInputStream(input);
      return nullptr;
    }
    // Our own depth and size limits apply, so libxml2's lower depth cap is lifted; no network,
    // no DTD loading, no entity substitution.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_SAX1 | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    // The callbacks receive userData as ctx and self() casts it back to this Reader. It is cleared
    // after parsing because the cached context outlives the Reader.
    ctxt->userData = this;
    int rc = xmlParseDocument(ctxt);
    ctxt->userData = nullptr;
    bool wellFormed = ctxt->wellFormed;
    if (ctxt->myDoc) {
      xmlFreeDoc(ctxt->myDoc);
      ctxt->myDoc = nullptr;
    }
    // Well-formed XML is not enough: no callback may have failed, the containers must be closed
    // and a value must exist, so an empty plist element gives null.
    if (rc != 0 || !wellFormed || failed_ || !stack_.empty() || !root_) return nullptr;
    return std::move(root_);
  }

 private:
  static Reader* self(void* ctx) { return static_cast<Reader*>(ctx); }

  // One parser context per thread, reset for each document: setting one up costs more than
  // parsing a small preference file.
  struct Cached {
    xmlParserCtxtPtr ctxt = nullptr;
    ~Cached() {
      if (ctxt) xmlFreeParserCtxt(ctxt);
    }
  };

  static xmlParserCtxtPtr context() {
    // libxml2's global set-up is not thread-safe on its own; worker threads read files too.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    // The context belongs to the thread and is freed when the thread exits. One run() must finish
    // before another starts on the same thread, since both would use it.
    thread_local Cached cached;
    if (!cached.ctxt) {
      // Failures are answered as none; libxml2's messages (kept per thread) must not reach the
      // host's standard error.
      xmlSetGenericErrorFunc(nullptr, &Reader::onGenericError);
      xmlSetStructuredErrorFunc(nullptr, nullptr);
      cached.ctxt = xmlNewParserCtxt();
      if (!cached.ctxt) return nullptr;
      xmlSAXHandler& h = *cached.ctxt->sax;
      // Clears the default handlers, which build libxml2's own document tree; the values here are
      // built straight from the events.
      std::memset(&h, 0, sizeof h);
      h.initialized = 1;
      // The plain element callbacks: property lists use no namespaces, and the namespace-aware
      // ones cost more per element.
      h.startElement = &Reader::onStart;
      h.endElement = &Reader::onEnd;
      h.characters = &Reader::onText;
      // CDATA takes the same path as plain text, so both ways of writing a string give the same
      // value.
      h.cdataBlock = &Reader::onText;
      h.reference = &Reader::onReference;
      h.serror = &Reader::onStructuredError;
    } else {
      xmlCtxtReset(cached.ctxt);
    }
    return cached.ctxt;
  }

  // Records the first failure and asks libxml2 to stop. Callbacks may still arrive after that, so
  // start(), text() and end() return at once when failed_ is set.
  void fail() {
    if (!failed_) {
      failed_ = true;
      xmlStopParser(ctxt_);
    }
  }

  static void onStructuredError(void* ctx, xmlErrorPtr err) {
    if (err && err->level >= XML_ERR_ERROR) self(ctx)->fail();
  }
  // Predefined entities and character references arrive as text, so a reference event means some
  // other entity, which this reader does not resolve.
  static void onReference(void* ctx, const xmlChar*) { self(ctx)->fail(); }
  static void onGenericError(void*, const char*, ...) {}

  static void onStart(void* ctx, const xmlChar* name, const xmlChar**) { self(ctx)->start(name); }
  static void onEnd(void* ctx, const xmlChar*) { self(ctx)->end(); }
  static void onText(void* ctx, const xmlChar* ch, int len) {
    self(ctx)->text(reinterpret_cast<const char*>(ch), static_cast<size_t>(len));
  }

  void start(const xmlChar* name) {
    if (failed_) return;
    Tag t;
    // Besides unknown names, this refuses an element nested in a leaf and one that follows the
    // finished document.
    if (!tagOf(name, t) || inLeaf_ || done_) return fail();
    if (t == Tag::Plist) {
      // plist may appear once and as the outermost element. It may also be absent, in which case a
      // bare value is the root.
      if (sawPlist_ || !stack_.empty()) return fail();
      sawPlist_ = true;
      inPlist_ = true;
      return;
    }
    if (stack_.empty() && root_) return fail();  // a second top-level value
    if (!stack_.empty()) {
      Frame& f = stack_.back();
      // Keys and values must alternate in a dict: a key is refused while another awaits its value,
      // and a value is refused when no key is waiting. In an array a key is refused outright.
      if (f.tag == Tag::Dict ? (t == Tag::Key) == f.haveKey : t == Tag::Key) return fail();
    } else if (t == Tag::Key) {
      return fail();
    }
    // Keys count towards the limit along with values and containers.
    if (++objects_ > limits_.maxObjects) return fail();
    if (t == Tag::Dict || t == Tag::Array) {
      // The stack holds the containers already open, so with maxDepth 2 a third nested one fails.
      if (static_cast<int>(stack_.size()) >= limits_.maxDepth) return fail();
      stack_.emplace_back();
      stack_.back().tag = t;
    } else {
      inLeaf_ = true;
      leaf_ = t;
      text_.clear();
    }
  }

  void text(const char* p, size_t n) {
    if (failed_) return;
    if (inLeaf_) {
      // libxml2 may deliver one element's text in several pieces, for example around a character
      // reference, so they are joined here.
      text_.append(p, n);
      return;
    }
    for (size_t i = 0; i < n; ++i)
      if (!isSpace(p[i])) return fail();
  }

  void end() {
    if (failed_) return;
    if (inLeaf_) {
      inLeaf_ = false;
      if (leaf_ == Tag::Key) {
        Frame& f = stack_.back();
        // The swap hands the text over without a copy; start() clears text_ before the next leaf.
        f.key.swap(text_);
        f.haveKey = true;
        return;
      }
      Ref<Object> v = leafValue();
      if (!v) return fail();
      return add(std::move(v));
    }
    // With no leaf and no open container, the element being closed is the plist wrapper, which
    // pushed no Frame.
    if (stack_.empty()) {
      // </plist>
      inPlist_ = false;
      done_ = true;
      return;
    }
    Frame& f = stack_.back();
    if (f.tag == Tag::Dict && f.haveKey) return fail();  // a key without a value
    Ref<Object> v;
    bool containers = m_ != Mutability::Immutable;
    if (f.tag == Tag::Dict) {
      v = containers ? Ref<Object>(MutableDictionary::create(std::move(f.map))) : Ref<Object>(Dictionary::create(std::move(f.map)));
    } else {
      v = containers ? Ref<Object>(MutableArray::create(std::move(f.items))) : Ref<Object>(Array::create(std::move(f.items)));
    }
    // The Frame goes before add() runs, because add() must find the parent on top of the stack. f
    // is invalid from here on.
    stack_.pop_back();
    add(std::move(v));
  }

  Ref<Object> leafValue() {
    // Strings and data are the leaves with a mutable form here; the other kinds are made alike in
    // each mode.
    bool leaves = m_ == Mutability::MutableContainersAndLeaves;
    switch (leaf_) {
      case Tag::String:
        if (leaves) return MutableString::create(text_);
        return String::create(text_);
      case Tag::Integer:
        return parseInteger(text_);
      case Tag::Real:
        return parseReal(text_);
      case Tag::True:
      case Tag::False:
        // These elements carry no content: blank text is accepted and anything else fails.
        if (!trim(text_).empty()) return nullptr;
        return Ref<Object>(Boolean::get(leaf_ == Tag::True));
      case Tag::Date: {
        auto t = Date::parseISO8601(trim(text_));
        if (!t) return nullptr;
        return Date::create(*t);
      }
      case Tag::Data: {
        std::vector<uint8_t> bytes;
        if (!decodeBase64(text_, bytes)) return nullptr;
        if (leaves) return MutableData::create(bytes);
        return Data::create(bytes);
      }
      default:
        return nullptr;
    }
  }

  void add(Ref<Object> v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      // Without a plist wrapper this value is the whole document, so a further element is refused.
      if (!sawPlist_) done_ = true;
      return;
    }
    Frame& f = stack_.back();
    if (f.tag == Tag::Array) {
      if (f.items.empty()) f.items.reserve(4);
      f.items.push_back(std::move(v));
    } else {
      // Duplicate keys: the last value wins, as the platform's reader keeps it.
      f.map.insert_or_assign(f.map.end(), std::move(f.key), std::move(v));
      // A moved-from string has unspecified contents, so it is emptied before the next key.
      f.key.clear();
      f.haveKey = false;
    }
  }

  Mutability m_;
  // Held by reference, so the caller's limits must outlive the Reader.
  const Limits& limits_;
  xmlParserCtxtPtr ctxt_ = nullptr;
  std::vector<Frame> stack_;
  Ref<Object> root_;
  std::string text_;
  Tag leaf_ = Tag::String;
  size_t objects_ = 0;
  bool inLeaf_ = false, sawPlist_ = false, inPlist_ = false, done_ = false, failed_ = false;
};

// ---- writer

constexpr int kMaxWriteDepth = 4096;

// XML 1.0 cannot carry these characters at all, not even as references.
bool xmlForbidden(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Copies the text in runs, where run is the first byte not yet written. For x&y it writes x, then
// the reference, and y after the loop. On false, out is left partly written.
bool appendEscaped(std::string& out, std::string_view s) {
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    const char* rep = nullptr;
    switch (c) {
      case '&': rep = "&amp;"; break;
      case '<': rep = "&lt;"; break;
      case '>': rep = "&gt;"; break;
      // A raw CR would come back as LF: readers normalise line ends.
      case '\r': rep = "&#13;"; break;
      // U+FFFE is EF BF BE and U+FFFF is EF BF BF, so masking the lowest bit of the third byte
      // matches both. Other characters that start with EF stay in the run.
      case 0xEF:
        // U+FFFE and U+FFFF are not XML characters.
        if (i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE)
          return false;
        continue;
      default:
        if (xmlForbidden(c)) return false;
        continue;
    }
    out.append(s.data() + run, i - run);
    out.append(rep);
    run = i + 1;
  }
  out.append(s.data() + run, s.size() - run);
  return true;
}

// Lines of base64 at the element's indentation; the tabs count 8 columns each against a line of
// 76, and the indentation stops growing at 8 tabs, as the platform's writer lays data out.
void appendBase64(std::string& out, const std::vector<uint8_t>& b, int indent) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  indent = std::min(indent, 8);
  // Indent 0 gives 76 characters a line, indent 2 gives 60, and 8 or more gives 12; without the
  // cap above the width would reach zero or less.
  const int width = 76 - 8 * indent;
  size_t i = 0, n = b.size();
  int col = 0;
  // Tabs are written with a line's first character rather than after a newline, so empty data adds
  // no line and a full last line leaves no stray tabs.
  auto put = [&](char c) {
    if (col == 0) out.append(static_cast<size_t>(indent), '\t');
    out += c;
    if (++col == width) {
      out += '\n';
      col = 0;
    }
  };
  for (; i + 3 <= n; i += 3) {
    uint32_t v = (uint32_t{b[i]} << 16) | (uint32_t{b[i + 1]} << 8) | b[i + 2];
    put(a[v >> 18]);
    put(a[(v >> 12) & 63]);
    put(a[(v >> 6) & 63]);
    put(a[v & 63]);
  }
  // Left-over bytes are filled up with zero bits: one byte gives two characters and two padding
  // signs, two bytes give three characters and one sign.
  if (n - i == 1) {
    uint32_t v = uint32_t{b[i]} << 16;
    put(a[v >> 18]);
    put(a[(v >> 12) & 63]);
    put('=');
    put('=');
  } else if (n - i == 2) {
    uint32_t v = (uint32_t{b[i]} << 16) | (uint32_t{b[i + 1]} << 8);
    put(a[v >> 18]);
    put(a[(v >> 12) & 63]);
    put(a[(v >> 6) & 63]);
    put('=');
  }
  // A last line that ended exactly at the width already has its newline.
  if (col != 0) out += '\n';
}

// indent is both the tab count and the nesting depth, so its limit also ends the recursion on a
// container that holds itself. A null value fails. On failure out holds a partial document, which
// writeXML discards.
bool writeValue(std::string& out, const Object* o, int indent) {
  if (!o || indent > kMaxWriteDepth) return false;
  auto pad = [&](int n) { out.append(static_cast<size_t>(n), '\t'); };
  pad(indent);
  switch (o->typeID()) {
    case TypeID::String:
      out += "<string>";
      if (!appendEscaped(out, static_cast<const String*>(o)->utf8())) return false;
      out += "</string>\n";
      return true;
    case TypeID::Number: {
      auto* n = static_cast<const Number*>(o);
      char buf[64];
      char* end;
      if (n->isReal()) {
        out += "<real>";
        double d = n->doubleValue();
        if (std::isnan(d)) {
          out += "nan";
        } else if (std::isinf(d)) {
          out += d > 0 ? "+infinity" : "-infinity";
        } else {
          // 17 significant digits are enough to read back the same double; 0.1 comes out as
          // 0.10000000000000001. to_chars ignores the locale, so the decimal sign stays a point.
          end = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 17).ptr;
          out.append(buf, end);
        }
        out += "</real>\n";
      } else {
        out += "<integer>";
        // Unsigned numbers must go through uint64Value(), since int64Value() would answer
        // INT64_MAX for them.
        end = n->isUnsigned() ? std::to_chars(buf, buf + sizeof buf, n->uint64Value()).ptr
                              : std::to_chars(buf, buf + sizeof buf, n->int64Value()).ptr;
        out.append(buf, end);
        out += "</integer>\n";
      }
      return true;
    }
    case TypeID::Boolean:
      out += static_cast<const Boolean*>(o)->value() ? "<true/>\n" : "<false/>\n";
      return true;
    case TypeID::Date:
      out += "<date>";
      out += static_cast<const Date*>(o)->iso8601();
      out += "</date>\n";
      return true;
    case TypeID::Data:
      out += "<data>\n";
      appendBase64(out, static_cast<const Data*>(o)->bytes(), indent);
      // The closing tag uses the full indentation, while the data lines stop at 8 tabs.
      pad(indent);
      out += "</data>\n";
      return true;
    case TypeID::Array: {
      auto& items = static_cast<const Array*>(o)->items();
      if (items.empty()) {
        out += "<array/>\n";
        return true;
      }
      out += "<array>\n";
      for (auto& v : items)
        if (!writeValue(out, v.get(), indent + 1)) return false;
      pad(indent);
      out += "</array>\n";
      return true;
    }
    case TypeID::Dictionary: {
      auto& m = static_cast<const Dictionary*>(o)->entries();
      if (m.empty()) {
        out += "<dict/>\n";
        return true;
      }
      out += "<dict>\n";
      for (auto& [k, v] : m) {
        pad(indent + 1);
        out += "<key>";
        if (!appendEscaped(out, k)) return false;
        out += "</key>\n";
        if (!writeValue(out, v.get(), indent + 1)) return false;
      }
      pad(indent);
      out += "</dict>\n";
      return true;
    }
    default:
      return false;  // URLs and objects of other layers are no property-list values
  }
}

}  // namespace

Ref<Object> parseXML(std::span<const uint8_t> bytes, Mutability m, const Limits& limits) {
  Reader r(m, limits);
  return r.run(bytes);
}

bool writeXML(const Object* root, std::string& out) {
  // Earlier contents of out are dropped, and a failure leaves it empty rather than holding half a
  // document.
  out.clear();
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
  if (!writeValue(out, root, 0)) {
    out.clear();
    return false;
  }
  out += "</plist>\n";
  return true;
}

}  // namespace cf::plist::detail
