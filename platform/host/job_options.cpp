/*
 * Turns ticket entries into option pairs and reads them back, without keeping state between calls.
 * Encoding escapes key and text, puts the type letter in front and then cuts a long value into
 * numbered parts. Decoding runs the other way in two passes: it gathers values by unescaped key,
 * then joins the parts and checks and unescapes the result.
 */
#include "host/job_options.h"

#include <algorithm>
#include <map>

namespace host::jobopt {

namespace {

// Explicit ASCII ranges keep the result independent of the locale.
bool isPlain(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A new Kind has to be added to this switch too, or decoding refuses its letter.
bool knownKind(char c) {
  switch (static_cast<Kind>(c)) {
    case Kind::String:
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Real:
    case Kind::Plist:
      return true;
  }
  return false;
}

}  // namespace

std::string escape(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // Where char is signed, a byte such as C3 would be negative and index outside the digits. As
    // unsigned it gives "%C3".
    auto c = static_cast<unsigned char>(ch);
    if (isPlain(c)) {
      out += ch;
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

bool unescape(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: in "a%4" the "%" is at 1, and 1 + 2 reaches the size 3, so it
    // fails.
    if (i + 2 >= text.size()) return false;
    int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    // "%2C" gives 2 * 16 + 12 = 44, a comma.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::vector<Option> encodeEntry(const Entry& entry) {
  const std::string name = std::string(kPrefix) + escape(entry.key);
  std::string value;
  value += static_cast<char>(entry.kind);
  value += ':';
  value += escape(entry.text);
  std::vector<Option> out;
  if (value.size() <= kMaxOptionValue) {
    out.emplace_back(name, std::move(value));
    return out;
  }
  // The limit applies to the escaped value with its type letter: 2500 bytes become parts of 1000,
  // 1000 and 500, numbered 1 to 3. A cut may split a "%" sequence, so parts cannot be unescaped
  // one by one.
  for (size_t at = 0, n = 1; at < value.size(); at += kMaxOptionValue, ++n)
    out.emplace_back(name + "*" + std::to_string(n), value.substr(at, kMaxOptionValue));
  return out;
}

bool decodeTicketOptions(const std::vector<Option>& options, std::vector<Entry>& out, std::string& error) {
  // Key -> its whole value or its parts by number, kept in first-seen order. Keys are compared
  // unescaped, so two spellings of one key are one entry.
  struct Pending {
    std::string name;  // as first seen, for messages
    std::string whole;
    bool hasWhole = false;
    std::map<long, std::string> parts;
  };
  std::vector<std::string> order;
  std::map<std::string, Pending> pending;
  for (const auto& [name, value] : options) {
    if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
    std::string rest = name.substr(kPrefix.size());
    std::string escapedKey = rest;
    long part = 0;
    if (size_t star = rest.find('*'); star != std::string::npos) {
      escapedKey = rest.substr(0, star);
      std::string num = rest.substr(star + 1);
      // Six digits at most keep stol within range, and the digit test runs before it. "*0" is
      // refused, which leaves part 0 free to mean a whole value.
      if (num.empty() || num.size() > 6 || !std::all_of(num.begin(), num.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
          (part = std::stol(num)) < 1) {
        error = "the job option \"" + name + "\" has a malformed part number";
        return false;
      }
    }
    std::string key;
    if (!unescape(escapedKey, key) || key.empty()) {
      error = "the job option \"" + name + "\" has a malformed name";
      return false;
    }
    auto [it, added] = pending.try_emplace(key);
    if (added) {
      order.push_back(key);
      it->second.name = std::string(kPrefix) + escapedKey;
    }
    // A repeated option replaces the earlier value, but the entry keeps its first position.
    if (part == 0) {
      it->second.whole = value;
      it->second.hasWhole = true;
    } else {
      it->second.parts[part] = value;
    }
  }
  for (const auto& key : order) {
    const Pending& p = pending[key];
    std::string value;
    if (p.hasWhole && p.parts.empty()) {
      value = p.whole;
    } else if (!p.hasWhole) {
      long expect = 1;
      // The map walks the numbers in ascending order, so parts may arrive in any order. With parts
      // 1 and 3, the second step expects 2 and reports it missing.
      for (const auto& [n, piece] : p.parts) {
        if (n != expect) {
          error = "the job option \"" + p.name + "\" misses part " + std::to_string(expect);
          return false;
        }
        ++expect;
        value += piece;
      }
    } else {
      error = "the job option \"" + p.name + "\" comes both whole and in parts";
      return false;
    }
    Entry e;
    e.key = key;
    // The size test comes first so that both leading characters exist. "i:42" yields an integer
    // with the text "42".
    if (value.size() < 2 || value[1] != ':' || !knownKind(value[0]) || !unescape(std::string_view(value).substr(2), e.text)) {
      error = "the job option for \"" + e.key + "\" has a malformed value";
      return false;
    }
    e.kind = static_cast<Kind>(value[0]);
    out.push_back(std::move(e));
  }
  return true;
}

}  // namespace host::jobopt
