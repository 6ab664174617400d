// The bundle author's guide keeps its class table and script actions as the tool prints them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "run_tool.h"

namespace {

const std::string kGuide = std::string(ZT_SOURCE_DIR) + "/docs/writing-a-bundle.md";

TEST(GuideCommand, GuideMatchesTheClassRegistryAndTheScriptActions) {
  zttest::ToolResult r = zttest::runTool("ui-classes --check-guide '" + kGuide + "'");
  EXPECT_EQ(r.status, 0) << r.out << "regenerate with: ztpde ui-classes --update-guide docs/writing-a-bundle.md";

  // A stale copy is caught and brought back; one without its markers is refused.
  std::ifstream in(kGuide);
  std::stringstream text;
  text << in.rdbuf();
  std::string stale = text.str();
  const size_t at = stale.find("| `ZTTextField");
  ASSERT_NE(at, std::string::npos);
  stale.erase(at, stale.find('\n', at) - at + 1);
  const std::string copy = testing::TempDir() + "guide-" + std::to_string(::getpid()) + ".md";
  std::ofstream(copy) << stale;
  EXPECT_EQ(zttest::runTool("ui-classes --check-guide '" + copy + "'").status, 1);
  EXPECT_EQ(zttest::runTool("ui-classes --update-guide '" + copy + "'").status, 0);
  EXPECT_EQ(zttest::runTool("ui-classes --check-guide '" + copy + "'").status, 0);
  std::ofstream(copy) << "# no generated sections\n";
  r = zttest::runTool("ui-classes --update-guide '" + copy + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("no section"), std::string::npos) << r.out;
  std::remove(copy.c_str());
}

}  // namespace
