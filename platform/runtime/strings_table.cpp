/*
 * Turns the bytes of a string table into a map of UTF-8 keys and values, and answers look-ups from
 * it. The leading bytes choose between two paths: a property list is handed to the cf parser and
 * its dictionary copied, while anything else is decoded to code points and walked by a parser with
 * a single cursor. On the text path entries go straight into the table, so those before an error
 * survive; on the property-list path they are collected aside first. An Error converts to true
 * when it holds a failure, which is why each parsing step is tested and returned in one line.
 */
#include "runtime/strings_table.h"

#include "cf/dictionary.h"
#include "cf/plist.h"
#include "cf/string.h"
#include "sys/system.h"

namespace rt {
namespace {

// 16 MiB (16 * 1048576 = 16777216 bytes). The limit applies both to reading a file and to bytes
// handed to parse() directly.
constexpr size_t kMaxTableBytes = 16u << 20;

// Expects a code point that is not a surrogate and not above 0x10FFFF and does not check it:
// decode() and the \U branch reject the others, and an octal escape reaches 511 at most. U+00E9
// becomes C3 A9.
void appendUTF8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | (c >> 18));
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
}

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The file's text as code points; false for invalid UTF-8 or UTF-16, with out holding the text
// before the first invalid sequence.
bool decode(std::span<const uint8_t> b, std::u32string& out) {
  out.clear();
  if (b.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    const bool le = b[0] == 0xFF;
    // Only whole units are read, so b[i + 1] stays in range; the odd byte is reported after the
    // loop, once the text before it is in out.
    const size_t end = b.size() - b.size() % 2;  // an odd last byte is invalid
    for (size_t i = 2; i < end; i += 2) {
      char32_t u = le ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1]);
      if (u >= 0xD800 && u <= 0xDBFF) {
        // The low unit occupies bytes i + 2 and i + 3, and both must lie before end.
        if (i + 3 >= end) return false;
        char32_t l = le ? (b[i + 2] | (b[i + 3] << 8)) : ((b[i + 2] << 8) | b[i + 3]);
        if (l < 0xDC00 || l > 0xDFFF) return false;
        // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        out += char32_t(0x10000 + ((u - 0xD800) << 10) + (l - 0xDC00));
        i += 2;
      } else if (isSurrogate(u)) {
        return false;
      } else {
        out += u;
      }
    }
    return end == b.size();
  }
  size_t i = 0;
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) i = 3;
  while (i < b.size()) {
    uint8_t c = b[i];
    // The number of continuation bytes the lead byte announces; -1 for a stray continuation byte
    // or a lead of 0xF8 and above.
    int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0 || size_t(n) > b.size() - i - 1) return false;
    char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= n; ++k) {
      uint8_t d = b[i + k];
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // The minimum per length rejects overlong forms: C0 AF would decode to 0x2F, below the 0x80 a
    // two-byte sequence must reach.
    if (cp < kMin[n] || cp > 0x10FFFF || isSurrogate(cp)) return false;
    out += cp;
    i += size_t(n) + 1;
  }
  return true;
}

class Parser {
 public:
  // Keeps a reference to the text and a view of the path, so both must outlive the parser.
  Parser(const std::u32string& t, std::string_view path) : t_(t), path_(path) {}

  // Entries before an error stay in out.
  Error run(std::map<std::string, std::string, std::less<>>& out) {
    for (;;) {
      if (Error e = skipSpace()) return e;
      if (pos_ >= t_.size()) return {};
      std::string key, value;
      if (Error e = token(key, "a key")) return e;
      if (Error e = skipSpace()) return e;
      // The short form leaves the semicolon unread, so both forms meet the same check below.
      if (peek() == U';') {
        value = key;
      } else if (peek() == U'=') {
        ++pos_;
        if (Error e = skipSpace()) return e;
        if (Error e = token(value, "a value")) return e;
        if (Error e = skipSpace()) return e;
      } else {
        return fail("expected '=' or ';' after the key");
      }
      if (peek() != U';') return fail("expected ';' after the value");
      ++pos_;
      // Stored only once the semicolon is seen, so an unfinished entry leaves no trace. A repeated
      // key takes the later value.
      out[std::move(key)] = std::move(value);
    }
  }

 private:
  // Answers 0 at the end of the text, which equals none of the characters the callers compare
  // with.
  char32_t peek() const { return pos_ < t_.size() ? t_[pos_] : 0; }

  Error fail(std::string what) const { return failAt(t_, pos_, path_, what); }

 public:
  // Finds the line by counting newlines before pos. Static, so that parse() can report a decoding
  // failure without a parser object.
  static Error failAt(const std::u32string& t, size_t pos, std::string_view path, std::string_view what) {
    size_t line = 1;
    for (size_t i = 0; i < pos && i < t.size(); ++i) line += t[i] == U'\n';
    return Error::make(kMalformed, std::string(path) + ":" + std::to_string(line) + ": " + std::string(what));
  }

 private:

  Error skipSpace() {
    for (;;) {
      while (pos_ < t_.size() && (t_[pos_] == U' ' || t_[pos_] == U'\t' || t_[pos_] == U'\n' ||
                                  t_[pos_] == U'\r' || t_[pos_] == 0xFEFF))
        ++pos_;
      if (pos_ + 1 < t_.size() && t_[pos_] == U'/' && t_[pos_ + 1] == U'*') {
        size_t end = t_.find(U"*/", pos_ + 2);
        if (end == std::u32string::npos) return fail("unterminated comment");
        pos_ = end + 2;
      } else if (pos_ + 1 < t_.size() && t_[pos_] == U'/' && t_[pos_ + 1] == U'/') {
        while (pos_ < t_.size() && t_[pos_] != U'\n') ++pos_;
      } else {
        return {};
      }
    }
  }

  // A slash counts as a plain character, so a comment is recognised only between tokens, where
  // skipSpace() runs, and not within an unquoted one.
  static bool plainChar(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
           c == U'_' || c == U'$' || c == U':' || c == U'.' || c == U'/' || c == U'-' ||
           c == U'+';
  }

  static int hex(char32_t c) {
    if (c >= U'0' && c <= U'9') return int(c - U'0');
    if (c >= U'a' && c <= U'f') return int(c - U'a' + 10);
    if (c >= U'A' && c <= U'F') return int(c - U'A' + 10);
    return -1;
  }

  // \Uxxxx: one UTF-16 unit; a high surrogate must be followed by a low one.
  bool unit(char32_t& u) {
    // Exactly four digits are needed, and the cursor moves only when all of them are valid.
    if (pos_ + 4 > t_.size()) return false;
    u = 0;
    for (int k = 0; k < 4; ++k) {
      int h = hex(t_[pos_ + k]);
      if (h < 0) return false;
      u = (u << 4) | char32_t(h);
    }
    pos_ += 4;
    return true;
  }

  // Appends to out, which the caller passes in empty. An unquoted token needs at least one
  // character, whereas a quoted one may be empty.
  Error token(std::string& out, const char* what) {
    if (peek() != U'"') {
      size_t start = pos_;
      while (pos_ < t_.size() && plainChar(t_[pos_])) appendUTF8(out, t_[pos_++]);
      if (pos_ == start) return fail(std::string("expected ") + what);
      return {};
    }
    ++pos_;
    for (;;) {
      if (pos_ >= t_.size()) return fail("unterminated string");
      char32_t c = t_[pos_++];
      if (c == U'"') return {};
      if (c != U'\\') {
        appendUTF8(out, c);
        continue;
      }
      if (pos_ >= t_.size()) return fail("unterminated string");
      char32_t e = t_[pos_++];
      switch (e) {
        case U'n': out += '\n'; break;
        case U't': out += '\t'; break;
        case U'r': out += '\r'; break;
        case U'a': out += '\a'; break;
        case U'b': out += '\b'; break;
        case U'f': out += '\f'; break;
        case U'v': out += '\v'; break;
        case U'U':
        case U'u': {
          char32_t u;
          if (!unit(u)) return fail("bad \\U escape");
          // A character above U+FFFF takes two escapes in a row: \UD83D\UDE00 yields the single
          // code point U+1F600.
          if (u >= 0xD800 && u <= 0xDBFF) {
            char32_t l;
            if (pos_ + 2 > t_.size() || t_[pos_] != U'\\' ||
                (t_[pos_ + 1] != U'U' && t_[pos_ + 1] != U'u'))
              return fail("lone surrogate in \\U escape");
            pos_ += 2;
            if (!unit(l) || l < 0xDC00 || l > 0xDFFF) return fail("lone surrogate in \\U escape");
            u = 0x10000 + ((u - 0xD800) << 10) + (l - 0xDC00);
          } else if (isSurrogate(u)) {
            return fail("lone surrogate in \\U escape");
          }
          if (u == 0) return fail("NUL in \\U escape");
          appendUTF8(out, u);
          break;
        }
        default:
          // The value is a code point, not a raw byte: \351 is 3 * 64 + 5 * 8 + 1 = 233, U+00E9,
          // and is written as two bytes.
          if (e >= U'0' && e <= U'7') {
            // Up to three octal digits.
            char32_t v = e - U'0';
            for (int k = 0; k < 2 && pos_ < t_.size() && t_[pos_] >= U'0' && t_[pos_] <= U'7'; ++k)
              v = v * 8 + (t_[pos_++] - U'0');
            if (v == 0) return fail("NUL in octal escape");
            appendUTF8(out, v);
          } else {
            appendUTF8(out, e);  // \" \\ \' and any other character stand for themselves
          }
      }
    }
  }

  const std::u32string& t_;
  std::string_view path_;
  size_t pos_ = 0;
};

}  // namespace

Error StringsTable::parse(std::span<const uint8_t> bytes, StringsTable& out,
                          std::string_view path) {
  out.entries_.clear();
  if (bytes.size() > kMaxTableBytes)
    return Error::make(kMalformed, std::string(path) + ": table too large");
  // A table may also be a property-list dictionary of strings.
  std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 6));
  if (head.starts_with("<?xml") || head.starts_with("bplist")) {
    // The parse result is held for as long as the dictionary is walked.
    cf::Ref<cf::Object> root = cf::plist::parse(bytes);
    auto* dict = cf::dyn<cf::Dictionary>(root.get());
    if (!dict) return Error::make(kMalformed, std::string(path) + ": not a property-list dictionary");
    // Filled aside and moved in at the end, so one value that is not a string leaves the table
    // empty.
    std::map<std::string, std::string, std::less<>> entries;
    for (const auto& [k, v] : dict->entries()) {
      auto* s = cf::dyn<cf::String>(v.get());
      if (!s) return Error::make(kMalformed, std::string(path) + ": value of '" + k + "' is not a string");
      entries[k] = s->utf8();
    }
    out.entries_ = std::move(entries);
    return {};
  }
  // Text up to the first invalid sequence still gives its entries; so does text before a
  // syntax error.
  std::u32string text;
  // The result is kept rather than returned at once, so that the parser still collects entries
  // from the valid prefix.
  const bool decoded = decode(bytes, text);
  Error e = Parser(text, path).run(out.entries_);
  // The decoding failure outranks any syntax error in e, which may merely stem from the text
  // stopping early.
  if (!decoded) {
    // An entry cut short by the bad sequence is not an entry.
    return Parser::failAt(text, text.size(), path, "not UTF-8 or UTF-16 text");
  }
  return e;
}

Error StringsTable::readFile(const std::string& path, StringsTable& out) {
  // Cleared here too, because a failed read returns before parse() could do it.
  out.entries_.clear();
  std::string data;
  if (!sys::readFile(path, data, kMaxTableBytes))
    return Error::make(kNotFound, path + ": cannot be read");
  return parse(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()), out, path);
}

std::string StringsTable::lookup(std::string_view key) const {
  const std::string* v = find(key);
  return v ? *v : std::string(key);
}

// The map's transparent comparison searches with the view directly, without building a string. The
// pointer refers into the table and dies when the table is parsed again.
const std::string* StringsTable::find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace rt
