// The ticket's road to the driver's filter as CUPS job options: every entry comes back exactly,
// whatever its bytes, and a damaged option is an error, not a wrong ticket.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/job_options.h"

using host::jobopt::decodeTicketOptions;
using host::jobopt::encodeEntry;
using host::jobopt::Entry;
using host::jobopt::Kind;
using host::jobopt::Option;

namespace {

TEST(JobOptions, EveryEntryComesBackExactly) {
  const std::vector<Entry> entries = {
      {"ZTDuplex", Kind::String, "Double"},
      {"jp.zt-ORBITA.printers.loginName", Kind::String, "J. Doe, \"Ops\" = 100% sure"},
      {"Comment", Kind::String, "\xe6\x97\xa5\xe6\x9c\xac\t\n'quoted'"},
      {"Key#01", Kind::String, "a piece"},
      {"odd*key =1", Kind::String, ""},
      {"ShowHint", Kind::Boolean, "true"},
      {"Count", Kind::Integer, "-42"},
      {"Scale", Kind::Real, "0.25"},
      {"Qel2", Kind::Plist, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>"},
      {"Long", Kind::String, std::string(2500, 'x') + "," + std::string(900, ' ')},
  };
  std::vector<Option> options = {{"PageSize", "A4"}, {"copies", "2"}};
  for (const auto& e : entries)
    for (auto& o : encodeEntry(e)) options.push_back(o);
  for (const auto& [name, value] : options) {
    // Nothing CUPS's option parsing would split on or read as another type.
    EXPECT_EQ(name.find_first_of(" ,\"'=\\"), std::string::npos) << name;
    EXPECT_EQ(value.find_first_of(" ,\"'=\\\t\n"), std::string::npos) << value;
    EXPECT_LE(value.size(), host::jobopt::kMaxOptionValue);
  }
  // Parts may arrive in any order.
  std::reverse(options.begin(), options.end());
  std::vector<Entry> back;
  std::string error;
  ASSERT_TRUE(decodeTicketOptions(options, back, error)) << error;
  std::vector<Entry> expected(entries.rbegin(), entries.rend());
  EXPECT_EQ(back, expected);

  // Two spellings of one key are one entry, the later value winning.
  back.clear();
  ASSERT_TRUE(decodeTicketOptions({{"zt-A", "s:1"}, {"zt-%41", "s:2"}}, back, error)) << error;
  EXPECT_EQ(back, (std::vector<Entry>{{"A", Kind::String, "2"}}));
}

TEST(JobOptions, ADamagedOptionIsAnError) {
  std::vector<Option> parts = encodeEntry({"Long", Kind::String, std::string(2500, 'y')});
  ASSERT_EQ(parts.size(), 3u);
  struct Case {
    const char* what;
    std::vector<Option> options;
    const char* message;
  };
  const Case cases[] = {
      {"missing part", {parts[0], parts[2]}, "misses part 2"},
      {"whole and parts", {parts[0], {"zt-Long", "s:y"}}, "both whole and in parts"},
      {"bad part number", {{"zt-Long*x", "s:y"}}, "malformed part number"},
      {"bad escape", {{"zt-K", "s:%4"}}, "malformed value"},
      {"unknown type", {{"zt-K", "q:1"}}, "malformed value"},
      {"no type", {{"zt-K", "plain"}}, "malformed value"},
      {"bad name", {{"zt-%zz", "s:1"}}, "malformed name"},
  };
  for (const auto& c : cases) {
    std::vector<Entry> out;
    std::string error;
    EXPECT_FALSE(decodeTicketOptions(c.options, out, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
