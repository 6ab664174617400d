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
  zttest::ToolResult r = zttest::runTool("dialog --root '" + root.path() + "' --queue Orbita_74K_3 --script 'pane Layout; choose Duplex 1' '" + png + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* panel : {"Basic", "Finishing", "Layout", "Security"})
    EXPECT_NE(r.out.find(std::string("panel: ") + panel + " (queue Orbita_74K_3)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Print Type: \"2-Sided\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("shouldPrint: true\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  ZTDuplex = \"Double\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  IsPresetCustom = \"True\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  ShouldPrintAllPDE = \"True\"\n"), std::string::npos) << r.out;
  auto image = gfx::loadImage(png);
  ASSERT_TRUE(image);
  EXPECT_GT(image->width(), 600);

  // The single bundle of the quick start, named on its own.
  r = zttest::runTool("dialog --root '" + root.path() + "' --bundle '" ZT_ORBITA_BUNDLE "' --script 'choose Duplex 1' '" + png + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("panel: Orbita Features (queue Orbita_71K_3)\n"), std::string::npos) << r.out;

  // A script that reaches no control fails after drawing; bad usage and a missing bundle too.
  r = zttest::runTool("dialog --root '" + root.path() + "' --script 'choose NoSuchPopup 1' '" + png + "'");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(zttest::runTool("dialog").status, 2);
  EXPECT_EQ(zttest::runTool("dialog --root '" + root.path() + "' --bundle /nonexistent '" + png + "'").status, 1);
  EXPECT_EQ(zttest::runTool("dialog --root '" + root.path() + "' --queue NoSuchQueue '" + png + "'").status, 1);
  ::unsetenv("ZT_USER_PREFERENCES_DIR");
}

TEST(DialogCommand, ListsEveryPanelsPanesSubWindowsAndControlsAfterTheScript) {
  zttest::DriverRoot root;
  std::filesystem::create_directories(root.path() + "/prefs");
  ::setenv("ZT_USER_PREFERENCES_DIR", (root.path() + "/prefs").c_str(), 1);
  zttest::ToolResult r = zttest::runTool("dialog --list --root '" + root.path() +
                                         "' --queue Orbita_74K_3 --script 'pane Security; type Password 0 0 4711; "
                                         "open CustomPaper; type Width 0 0 210; press OK'");
  ::unsetenv("ZT_USER_PREFERENCES_DIR");
  ASSERT_EQ(r.status, 1) << r.out;  // CustomPaper is the basic panel's, not the security panel's
  r = zttest::runTool("dialog --list --root '" + root.path() +
                      "' --queue Orbita_74K_3 --script 'pane Security; type Password 0 0 4711; pane Basic; "
                      "open CustomPaper; type Width 0 0 210; type Height 0 0 297; press OK'");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* line : {"pane Basic\n", "pane Finishing\n", "pane Layout\n", "pane Security\n",
                           "subwindow CustomPaper\n", "subwindow AccountTrack\n",
                           // No finisher on this queue: the rule greys the box out.
                           "control Finishing Staple cbox ", "control CustomPaper Width eutx 145 10 200 22 enabled 210\n",
                           "control Security Password eutx ", "control AccountTrack SectionPassword eutx "})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_NE(r.out.find("control Finishing Staple cbox 441 60 200 18 disabled off\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("enabled (hidden)\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("4711"), std::string::npos) << r.out;
  EXPECT_EQ(zttest::runTool("dialog --list --root '" + root.path() + "' out.png").status, 2);
}

TEST(DialogCommand, HelpListsTheScriptActions) {
  zttest::ToolResult r = zttest::runTool("dialog --help");
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* action : {"press NAME", "choose POPUP INDEX|TITLE", "toggle NAME", "type FIELD LOC LEN TEXT",
                             "answer N", "advance SECONDS", "--all", "pane NAME", "open NAME"})
    EXPECT_NE(r.out.find(action), std::string::npos) << action << "\n" << r.out;
}

}  // namespace
