// Localised string tables in the platform's ".strings" text format:
//
//   /* comment */  // comment
//   "key" = "value";
//   "key";                       (the key is its own value)
//   plainKey = "value with \"escapes\" \n \t \\ \U00e9";
//
// The file is UTF-8 (with or without a byte-order mark) or UTF-16 with a byte-order mark.
// A look-up of a key without an entry answers the key itself.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "runtime/status.h"

namespace rt {

class StringsTable {
 public:
  // Parses the bytes; on failure the table keeps the entries before the error (none for a
  // property list) and the error names the path and line.
  [[nodiscard]] static Error parse(std::span<const uint8_t> bytes, StringsTable& out,
                                   std::string_view pathForMessages = "<data>");
  [[nodiscard]] static Error readFile(const std::string& path, StringsTable& out);

  // The value for the key, or the key itself when the table has no entry.
  std::string lookup(std::string_view key) const;
  // Null when the table has no entry.
  const std::string* find(std::string_view key) const;
  size_t size() const { return entries_.size(); }
  const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace rt
