/*
 * Checks the debug log's line format and its silent entry points, and the formatted output to
 * standard error. The fixture redirects the log sink into a vector, so the tests see exactly which
 * lines come out and how many. The remaining tests capture standard error and switch the locale to
 * see the text converted.
 */
#include "diag/debug.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "runtime/class_registry.h"
#include "sys/system.h"

namespace {

class DebugLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::setLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  // The sink captures the fixture's address, so it has to go before the fixture is destroyed.
  void TearDown() override { sys::setLogSink({}); }
  std::vector<std::string> lines;
};

}  // namespace

TEST_F(DebugLogTest, LineWithoutIdentifier) {
  auto dbg = zt::ZTDebug::create();
  // With a null identifier the line leaves out its "self(...)" part.
  dbg->setTitle(nullptr, cf::str("Pane").get());
  DebugIngLog(dbg.get(), "count=%d", 3);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(LOG  \[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] Pane count=3)")))
      << lines[0];
}

TEST_F(DebugLogTest, LineWithIdentifierAndObjects) {
  auto dbg = zt::ZTDebug::create();
  auto id = cf::str("pane-1");
  dbg->setTitle(id.get(), cf::str("100% Title").get());
  EXPECT_EQ(dbg->getID(), id.get());
  EXPECT_EQ(dbg->getTitle()->utf8(), "100% Title");
  DebugIngLog(dbg.get(), "%@ and %s", cf::str("obj").get(), "c");
  ASSERT_EQ(lines.size(), 1u);
  // The title's "%" is text, not a conversion.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(LOG  \[[^\]]+\] self\(pane-1\) 100% Title obj and c)")))
      << lines[0];
}

TEST_F(DebugLogTest, SilentEntryPoints) {
  DebugIngLog(nullptr, "x %d", 1);
  DebugLog("x %d %@", 1, cf::str("y").get());
  ErrorLog("x %s", "y");
  LogEnd();
  EXPECT_FALSE(zt::ZTDebug::Start(cf::str("id").get(), cf::str("t").get()));
  EXPECT_TRUE(lines.empty());
}

TEST(MyCFPrintf, WritesToStandardError) {
  testing::internal::CaptureStderr();
  MyCFPrintf("value %@ %d", cf::str("abc").get(), 5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "value abc 5\n\n");
}

TEST(MyCFPrintf, WritesInTheLocaleEncoding) {
  std::string mixed, mixedJIS;  // every character switches the shift state
  for (int i = 0; i < 20; ++i) {
    // Each round adds 4 bytes of UTF-8 but 9 of ISO-2022-JP, since two escape sequences surround
    // the two-byte character: 80 bytes in, 180 out.
    mixed += "a\u65E5";
    mixedJIS += "a\x1B$BF|\x1B(B";
  }
  struct Case {
    const char* locale;
    std::string text, want;
  } cases[] = {
      {"C", "Gr\u00FC\u00DFe \u65E5", "Gr??e ?\n\n"},
      {"de_DE.ISO-8859-1", "Gr\u00FC\u00DFe \u65E5", "Gr\xFC\xDF" "e ?\n\n"},
      {"ja_JP.UTF-8", "Gr\u00FC\u00DFe \u65E5", "Gr\u00FC\u00DFe \u65E5\n\n"},
      {"ja_JP.ISO-2022-JP", mixed, mixedJIS + "\n\n"},
  };
  for (auto& c : cases) {
    // The locale changes between calls in one process, so the encoding can't be fixed at the first
    // call.
    setenv("LC_ALL", c.locale, 1);
    testing::internal::CaptureStderr();
    MyCFPrintf("%@", cf::str(c.text).get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.want) << c.locale;
  }
  unsetenv("LC_ALL");
}
