// ztpde dialog: the sample host print dialog driving the sample bundle, as a developer runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../host/driver_root.h"
#include "../tools/run_tool.h"
#include "graphics/image.h"

namespace {

TEST(DialogCommand, AppliesTheScriptSavesAndListsTheTicketKeys) {
  zttest::DriverRoot root;
  std::filesystem::create_directories(root.path() + "/prefs");
  ::setenv("ZT_USER_PREFERENCES_DIR", (root.path() + "/prefs").c_str(), 1);
  const std::string png = root.path() + "/dialog.png";
  zttest::ToolResult r = zttest::runTool("dialog --root '" + root.path() + "' --queue Orbita_74K_3 --script 'choose Duplex 1' '" + png + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("panel: Orbita Features (queue Orbita_74K_3)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Print Type: \"2-Sided\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("shouldPrint: true\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  ZTDuplex = \"Double\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  IsPresetCustom = \"True\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  ShouldPrintAllPDE = \"True\"\n"), std::string::npos) << r.out;
  auto image = gfx::loadImage(png);
  ASSERT_TRUE(image);
  EXPECT_GT(image->width(), 600);

  // A script that reaches no control fails after drawing; bad usage and a missing bundle too.
  r = zttest::runTool("dialog --root '" + root.path() + "' --script 'choose NoSuchPopup 1' '" + png + "'");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(zttest::runTool("dialog").status, 2);
  EXPECT_EQ(zttest::runTool("dialog --root '" + root.path() + "' --bundle /nonexistent '" + png + "'").status, 1);
  EXPECT_EQ(zttest::runTool("dialog --root '" + root.path() + "' --queue NoSuchQueue '" + png + "'").status, 1);
  ::unsetenv("ZT_USER_PREFERENCES_DIR");
}

TEST(DialogCommand, HelpListsTheScriptActions) {
  zttest::ToolResult r = zttest::runTool("dialog --help");
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* action : {"press NAME", "choose POPUP INDEX|TITLE", "toggle NAME", "type FIELD LOC LEN TEXT",
                             "answer N", "advance SECONDS", "--all"})
    EXPECT_NE(r.out.find(action), std::string::npos) << action << "\n" << r.out;
}

}  // namespace
