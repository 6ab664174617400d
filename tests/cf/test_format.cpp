/*
 * Checks that text formatting, object descriptions and locale-dependent dates give exact expected
 * strings. Each test passes literal input to the library and compares the result. The two locale
 * tests steer the library through process-wide environment variables, which they must set before
 * the calls that depend on them.
 */
#include "cf/format.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "cf/cf.h"
#include "cf/locale.h"

using namespace cf;

TEST(Format, PrintfConversionsAndObjects) {
  auto s = str("text");
  auto n = Number::create(int64_t{42});
  EXPECT_EQ(format("%d|%5.2f|%s|%@|%@", -7, 3.14159, "c", s.get(), n.get()), "-7| 3.14|c|text|42");
  EXPECT_EQ(format("%03d %x %llu %zu %c %%", 5, 255u, 18446744073709551615ull, size_t{9}, 'z'),
            "005 ff 18446744073709551615 9 z %");
  // Each star takes an int argument ahead of its value: width 4 pads 1 to "   1", and precision 2
  // cuts "abc" to "ab".
  EXPECT_EQ(format("%*d|%.*s", 4, 1, 2, "abc"), "   1|ab");
  EXPECT_EQ(format("%@ %s", static_cast<const Object*>(nullptr), static_cast<const char*>(nullptr)), "(null) (null)");
  int sink = 0;
  // A %n must print nothing and store nothing, so sink keeps its 0.
  EXPECT_EQ(format("a%nb", &sink), "ab");
  EXPECT_EQ(sink, 0);
  EXPECT_EQ(format("trailing %"), "trailing ");
  // Conversions longer than the first buffer.
  EXPECT_EQ(format("%300d|%-200s|", 7, "x"), std::string(299, ' ') + "7|x" + std::string(199, ' ') + "|");
}

TEST(Format, Descriptions) {
  auto d = Dictionary::create({{"a", Array::create({str("x y"), Number::create(1.5)})}, {"b", Data::create("\x01\x02\x03\x04\x05", 5)}});
  EXPECT_EQ(describe(d.get()), "{\n    a = (\n        \"x y\",\n        1.5\n    );\n    b = <01020304 05>;\n}");
  EXPECT_EQ(describe(Boolean::get(true)), "true");
  EXPECT_EQ(describe(Date::create(0).get()).substr(0, 4), "2001");
}

TEST(Locale, DateStyles) {
  // Date values count seconds from 2001-01-01 UTC, and 2001 has 365 days.
  const double t = 86400.0 * 365;  // 2002-01-01
  // The wanted days hold in UTC; west of it this instant is still December 31.
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    DateStyle date, time;
    const char* want;
  } cases[] = {
      {DateStyle::Short, DateStyle::None, "1/1/02"},
      {DateStyle::Medium, DateStyle::None, "Jan 1, 2002"},
      {DateStyle::Long, DateStyle::None, "January 1, 2002"},
      {DateStyle::Full, DateStyle::None, "Tuesday, January 1, 2002"},
      {DateStyle::None, DateStyle::None, ""},
  };
  for (auto& c : cases) {
    auto s = formatDate(t, c.date, c.time, "en_US");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->utf8(), c.want);
  }
  auto withTime = formatDate(t + 3600 * 13 + 60 * 5, DateStyle::Short, DateStyle::Short, "en_US");
  ASSERT_TRUE(withTime);
  EXPECT_NE(withTime->utf8().find("1:05"), std::string::npos) << withTime->utf8();
  auto ja = formatDate(t, DateStyle::Long, DateStyle::None, "ja_JP");
  ASSERT_TRUE(ja);
  EXPECT_EQ(ja->utf8(), "2002年1月1日");
  // An unknown style gives null, unlike None with None, which gives an empty string.
  EXPECT_FALSE(formatDate(t, static_cast<DateStyle>(9), DateStyle::None, "en_US"));
}

TEST(Locale, IdentifierFromEnvironment) {
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(currentLocaleIdentifier(), "de_DE");
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(currentLocaleIdentifier(), "en_US");
  unsetenv("LC_ALL");
}
