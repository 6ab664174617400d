// How the job ticket travels to the driver's filter as CUPS job options, and back.
//
// A job printed on a CUPS queue carries three kinds of options:
//   - every PPD option marked in the queue's PPD (the "InstallableOptions" group aside, which is
//     the queue's configuration, not the job's), as KEYWORD=CHOICE, the way every CUPS client
//     sends them;
//   - the host's own settings as their IPP attributes: copies=N,
//     multiple-document-handling=separate-documents-collated-copies or ...-uncollated-copies,
//     page-ranges=FIRST-LAST (only when the pages are limited) and orientation-requested=3 to 6
//     (portrait 3, landscape 4, reverse landscape 5, reverse portrait 6);
//   - every ticket entry (each print-settings key that is not one of the host's
//     "com.apple.print." keys) under this mapping:
//
//       name  = "zt-" + escape(KEY)
//       value = TYPE ":" + escape(TEXT)
//
//     TYPE s: a string, TEXT as it stands (secret values are already in their encrypted stored
//             form, which passes unchanged);
//          b: a boolean, TEXT "true" or "false";
//          i: an integer, TEXT in decimal;   r: a real, TEXT as "%.17g";
//          p: any other value (dictionaries such as the model tree, arrays, data, dates), TEXT
//             its XML property list.
//     escape keeps A-Z a-z 0-9 "." "-" "_" "~" and writes every other byte as "%" and two
//     upper-case hexadecimal digits, so no value holds a space, comma, quote or "=" that CUPS's
//     option parsing would split on, and the TYPE prefix keeps CUPS from reading a value as a
//     number, boolean or range. A value longer than kMaxOptionValue bytes goes in parts named
//     "zt-" + escape(KEY) + "*" + N (N from 1, in order), which are joined before it is read
//     ("*" never appears in an escaped key).
//
// The mapping is reversible: decodeTicketOptions gives back every entry exactly.
//
// This file depends on the standard library only, so the sample filter builds it as it is.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::jobopt {

inline constexpr std::string_view kPrefix = "zt-";
// IPP text values stop at 1023 bytes; parts stay well below.
inline constexpr size_t kMaxOptionValue = 1000;

enum class Kind : char { String = 's', Boolean = 'b', Integer = 'i', Real = 'r', Plist = 'p' };

struct Entry {
  std::string key;
  Kind kind = Kind::String;
  std::string text;
  friend bool operator==(const Entry&, const Entry&) = default;
};

using Option = std::pair<std::string, std::string>;

std::string escape(std::string_view bytes);
// False on a "%" not followed by two hexadecimal digits.
bool unescape(std::string_view text, std::string& out);

// The options of one entry (one, or its parts).
std::vector<Option> encodeEntry(const Entry& entry);
// The ticket entries among the options, in the order of their first option; options without the
// prefix are left out. False with a message on a malformed entry (bad escape, unknown type,
// missing part); the entries decoded so far stay in out.
bool decodeTicketOptions(const std::vector<Option>& options, std::vector<Entry>& out, std::string& error);

}  // namespace host::jobopt
