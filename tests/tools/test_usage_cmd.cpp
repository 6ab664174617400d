// The tool's command list, as a user reads it before trying a command: every option that a
// command's own usage names is listed there too.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>

#include "run_tool.h"

namespace {

std::set<std::string> options(const std::string& text) {
  std::set<std::string> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    const size_t at = word.find("--");
    if (at == std::string::npos) continue;
    size_t end = at + 2;
    while (end < word.size() && (std::isalnum(static_cast<unsigned char>(word[end])) || word[end] == '-')) ++end;
    if (end > at + 2) out.insert(word.substr(at, end - at));
  }
  return out;
}

TEST(UsageCommand, ListNamesEveryOptionOfEachCommandsOwnUsage) {
  zttest::ToolResult top = zttest::runTool("");
  ASSERT_EQ(top.status, 2) << top.out;
  std::istringstream lines(top.out);
  std::string line;
  int checked = 0;
  while (std::getline(lines, line)) {
    const std::string prefix = "  ztpde ";
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string name = line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size());
    // These act on the sample tree when given nothing.
    if (name == "model-check" || name == "device-info" || name == "ui-classes") continue;
    zttest::ToolResult own = zttest::runTool(name + " </dev/null");
    if (own.out.find("usage: ztpde " + name) == std::string::npos) continue;
    ++checked;
    const std::set<std::string> listed = options(line);
    for (const std::string& o : options(own.out.substr(0, own.out.find("\n\n"))))
      EXPECT_TRUE(listed.count(o)) << name << ": " << o << " is missing from the list\n" << line;
  }
  EXPECT_GE(checked, 10);
}

}  // namespace
