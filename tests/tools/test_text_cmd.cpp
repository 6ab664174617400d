// ztpde text check, the probe a driver developer runs on a text rule.
#include <gtest/gtest.h>

#include <string>

#include "run_tool.h"

namespace {

// Runs ztpde text check on sample texts and compares the whole output, then checks that wrong
// command lines end with status 2.
zttest::ToolResult run(const std::string& args) { return zttest::runTool("text " + args); }

TEST(TextCheckCommand, FilterCheckAndSize) {
  struct Case {
    std::string args;
    std::string out;
  };
  // The bytes are those of the text as given: 12345 is cut to 123 but still counts 5. An ideograph
  // counts as two, so the third row gives 2 + 2 + 1 = 5.
  const Case cases[] = {
      {"check digit 12345 --budget 3", "filter: 123 (changed)\ncheck: pass\nbytes: 5\n"},
      {"check digit 1a2", "filter: 12 (changed)\ncheck: fail at U+0061\nbytes: 3\n"},
      {"check default '\u5370\u5237a'", "filter: \u5370\u5237a\ncheck: pass\nbytes: 5\n"},
      {"check default2 '\u5370\U00020000a'", "filter: \u5370\U00020000a\ncheck: pass\nbytes: 5\ncharacters: 3\n"},
      {"check csym a_1", "filter: a_ (changed)\ncheck: fail at U+0031\nbytes: 3\n"},
  };
  for (const auto& c : cases) {
    zttest::ToolResult r = run(c.args);
    EXPECT_EQ(r.status, 0) << c.args << "\n" << r.out;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
}

TEST(TextCheckCommand, UsageErrors) {
  // Rule names are case-sensitive: Digit is refused where digit works.
  for (const char* args : {"check Digit 1", "check digit", "check digit 1 --budget x", "probe digit 1"})
    EXPECT_EQ(run(args).status, 2) << args;
}

}  // namespace
