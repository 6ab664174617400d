// ztpde dialog: the sample host print dialog driving the sample bundle, as a developer runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "../host/driver_root.h"
#include "../tools/run_tool.h"
#include "graphics/image.h"

namespace {

// Three kinds of call are checked: the queue's whole panel set, one bundle named with --bundle,
// and calls that must fail. The exit status tells them apart: 0 for success, 1 for a run that
// failed, 2 for a wrong command line.
TEST(DialogCommand, AppliesTheScriptSavesAndListsTheTicketKeys) {
  zttest::DriverRoot root;
  // The preferences directory lies under the test's own root and is made before the tool runs. The
  // variable that names it is process-wide, so it is removed again at the end of the test.
  std::filesystem::create_directories(root.path() + "/prefs");
  ::setenv("ZT_USER_PREFERENCES_DIR", (root.path() + "/prefs").c_str(), 1);
  const std::string png = root.path() + "/dialog.png";
  zttest::ToolResult r = zttest::runTool("dialog --root '" + root.path() + "' --queue Orbita_74K_3 --script 'pane Layout; choose Duplex 1' '" + png + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  // The script opens the Layout pane only, yet all four panels must report a summary for the
  // queue.
  for (const char* panel : {"Basic", "Finishing", "Layout", "Security"})
    EXPECT_NE(r.out.find(std::string("panel: ") + panel + " (queue Orbita_74K_3)\n"), std::string::npos) << r.out;
  // One choice is followed into two places: "choose Duplex 1" appears in the summary as the title
  // "2-Sided" and among the ticket keys as ZTDuplex "Double".
  EXPECT_NE(r.out.find("  Print Type: \"2-Sided\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("shouldPrint: true\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  ZTDuplex = \"Double\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  IsPresetCustom = \"True\"\n"), std::string::npos) << r.out;
  // This key is "False" while the panel is merely shown and becomes "True" with the print check,
  // so it shows that the tool went through that step as well as the save.
  EXPECT_NE(r.out.find("  ShouldPrintAllPDE = \"True\"\n"), std::string::npos) << r.out;
  auto image = gfx::loadImage(png);
  ASSERT_TRUE(image);
  EXPECT_GT(image->width(), 600);

  // The single bundle of the quick start, named on its own.
  r = zttest::runTool("dialog --root '" + root.path() + "' --bundle '" ZT_ORBITA_BUNDLE "' --script 'choose Duplex 1' '" + png + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  // No --queue was given here, so the line also pins the queue the tool settles on by itself.
  EXPECT_NE(r.out.find("panel: Orbita Features (queue Orbita_71K_3)\n"), std::string::npos) << r.out;

  // A script that reaches no control fails after drawing; bad usage and a missing bundle too.
  r = zttest::runTool("dialog --root '" + root.path() + "' --script 'choose NoSuchPopup 1' '" + png + "'");
  EXPECT_EQ(r.status, 1) << r.out;
  // Neither a root nor a picture path is given, which is a usage error. The two calls below are
  // well formed and fail only while running, hence 1.
  EXPECT_EQ(zttest::runTool("dialog").status, 2);
  EXPECT_EQ(zttest::runTool("dialog --root '" + root.path() + "' --bundle /nonexistent '" + png + "'").status, 1);
  EXPECT_EQ(zttest::runTool("dialog --root '" + root.path() + "' --queue NoSuchQueue '" + png + "'").status, 1);
  ::unsetenv("ZT_USER_PREFERENCES_DIR");
}

// A listed control line holds the owning pane or sub-window, the control's name, its kind, four
// numbers, the enabled state and the value. The script runs before the listing, so the lines show
// its effects: 210 typed into Width ends the line of CustomPaper's Width.
TEST(DialogCommand, ListsEveryPanelsPanesSubWindowsAndControlsAfterTheScript) {
  zttest::DriverRoot root;
  std::filesystem::create_directories(root.path() + "/prefs");
  ::setenv("ZT_USER_PREFERENCES_DIR", (root.path() + "/prefs").c_str(), 1);
  zttest::ToolResult r = zttest::runTool("dialog --list --root '" + root.path() +
                                         "' --queue Orbita_74K_3 --script 'pane Security; type Password 0 0 4711; "
                                         "open CustomPaper; type Width 0 0 210; press OK'");
  ::unsetenv("ZT_USER_PREFERENCES_DIR");
  ASSERT_EQ(r.status, 1) << r.out;  // CustomPaper is the basic panel's, not the security panel's
  // The same steps pass once the script goes back to the Basic pane before opening CustomPaper. In
  // "type Width 0 0 210" the numbers are the location and the length to replace, so 210 goes in at
  // the start and replaces nothing.
  r = zttest::runTool("dialog --list --root '" + root.path() +
                      "' --queue Orbita_74K_3 --script 'pane Security; type Password 0 0 4711; pane Basic; "
                      "open CustomPaper; type Width 0 0 210; type Height 0 0 297; press OK; orientation landscape'");
  ASSERT_EQ(r.status, 0) << r.out;
  // The host turned the page and the panel's last poll saw it; no finisher, no offset.
  for (const char* line : {"control Basic Rotate180 cbox 441 124 170 18 disabled off\n",
                           "control Finishing Offset cbox 441 252 170 18 disabled off\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  // Entries that end in a space are only the beginning of a line: they require the control to be
  // listed and leave its position and state open.
  for (const char* line : {"pane Basic\n", "pane Finishing\n", "pane Layout\n", "pane Security\n",
                           "subwindow CustomPaper\n", "subwindow AccountTrack\n",
                           // No finisher on this queue: the rule greys the box out.
                           "control Finishing Staple cbox ", "control CustomPaper Width eutx 145 10 170 22 enabled 210\n",
                           "control Security Password eutx ", "control AccountTrack SectionPassword eutx "})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_NE(r.out.find("control Finishing Staple cbox 441 60 170 18 disabled off\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("enabled (hidden)\n"), std::string::npos) << r.out;
  // The password typed by the script must not appear anywhere in the output; its field is listed
  // with "(hidden)" in place of the value.
  EXPECT_EQ(r.out.find("4711"), std::string::npos) << r.out;
  // A listing takes no picture path, so giving both is a usage error.
  EXPECT_EQ(zttest::runTool("dialog --list --root '" + root.path() + "' out.png").status, 2);
}

// Trying a greyed-out choice is not a script failure: the tool still ends with 0, the setting
// keeps its value and the reason is printed as a hint. The last part compares two pictures to show
// that the hint is also drawn.
TEST(DialogCommand, AGreyedOutChoiceTriedShowsWhyInTheHintArea) {
  zttest::DriverRoot root;
  std::filesystem::create_directories(root.path() + "/prefs");
  ::setenv("ZT_USER_PREFERENCES_DIR", (root.path() + "/prefs").c_str(), 1);
  auto run = [&](const std::string& script, const std::string& png) {
    return zttest::runTool("dialog --root '" + root.path() + "' --queue Orbita_71K_3 --bundle '" ZT_ORBITA_BUNDLE
                           "' --script '" + script + "' '" + png + "'");
  };
  // The queue has no large-capacity tray and no finisher.
  struct Case {
    const char* script;
    const char* hint;  // "" for none
    // A summary line that must still be there after the script. For the accepted Duplex choice it
    // names a setting the script does not touch.
    const char* unchanged;
  } cases[] = {
      {"choose PaperSource 5", "hint: Not available with Large Capacity Tray: Not Installed.\n",
       "  Paper Source: \"Auto Select\"\n"},
      {"toggle Staple", "hint: Not available with the current settings.\n", "  Staple: \"Off\"\n"},
      {"choose Duplex 1", "", "  Paper Source: \"Auto Select\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    zttest::ToolResult r = run(c.script, root.path() + "/hint.png");
    EXPECT_EQ(r.status, 0) << r.out;
    // With no hint expected, the word "hint:" must be missing from the whole output, so a stray
    // hint of any wording fails the case.
    if (*c.hint)
      EXPECT_NE(r.out.find(c.hint), std::string::npos) << r.out;
    else
      EXPECT_EQ(r.out.find("hint:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.unchanged), std::string::npos) << r.out;
  }
  // The picture differs from the untouched dialog's only in the hint area along the bottom.
  ASSERT_EQ(run("advance 0.1", root.path() + "/plain.png").status, 0);
  // The plain picture comes from a script that only lets time pass, so both pictures take the same
  // path through the tool and differ by the toggle alone.
  ASSERT_EQ(run("toggle Staple", root.path() + "/hint.png").status, 0);
  auto plain = gfx::loadImage(root.path() + "/plain.png");
  auto hint = gfx::loadImage(root.path() + "/hint.png");
  ASSERT_TRUE(plain && hint);
  // The loop below walks the first picture's size and reads both pictures, so the sizes have to
  // agree first.
  ASSERT_EQ(plain->width(), hint->width());
  ASSERT_EQ(plain->height(), hint->height());
  // Differing pixels are counted in two groups: `changed` for the bottom 40 rows, `elsewhere` for
  // the rest. In a picture 500 high, rows 460 to 499 count as the hint area.
  int changed = 0, elsewhere = 0;
  for (int32_t y = 0; y < plain->height(); ++y)
    for (int32_t x = 0; x < plain->width(); ++x)
      if (plain->pixel(x, y) != hint->pixel(x, y)) ++(y >= plain->height() - 40 ? changed : elsewhere);
  // A lower bound is enough to show that text was drawn, without pinning the exact shape of its
  // letters.
  EXPECT_GT(changed, 100);
  EXPECT_EQ(elsewhere, 0);
  ::unsetenv("ZT_USER_PREFERENCES_DIR");
}

// What stops the panel from being built is an error with its reason, not an empty panel: a UI
// description the runtime refuses, or a customisation without the plug-in's section. The
// picture then shows the dialog's alert.
TEST(DialogCommand, APanelThatCannotBeBuiltFailsWithItsReason) {
  namespace fs = std::filesystem;
  zttest::DriverRoot root;
  fs::create_directories(root.path() + "/prefs");
  ::setenv("ZT_USER_PREFERENCES_DIR", (root.path() + "/prefs").c_str(), 1);
  const std::string bundle = root.path() + "/Copy.plugin";
  const std::string desc = bundle + "/Contents/Resources/en.lproj/Orbita.uidesc.plist";
  const std::string custom = "/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.plist";
  // The cases rewrite the UI description, so they work on a copy and leave the built bundle as it
  // is for the other tests.
  fs::copy(ZT_ORBITA_BUNDLE, bundle, fs::copy_options::recursive);
  const std::string goodDesc = [&] {
    std::ifstream in(desc);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // Both intact texts are read before the loop, because each case overwrites the files they come
  // from.
  const std::string goodCustom = root.read(custom);
  // Replaces the first occurrence only. If the searched text is gone from the sample, the
  // expectation fails and names it; otherwise the case would run on an undamaged file and fail
  // with a puzzling message.
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    // Each case carries the full contents of both files, so the damage of one case is undone by
    // the next and a case breaks one file at a time.
    std::string description, customisation;
    // Parts the output must contain: the name of the file at fault and the reason, so that an
    // error blaming the wrong file is noticed.
    std::vector<std::string> mentions;
  } cases[] = {
      {"unknown class", replaced(goodDesc, "<string>OrbitaMainPane</string>", "<string>Gizmo</string>"), goodCustom,
       {"Orbita.uidesc.plist", "unknown class 'Gizmo'"}},
      {"unknown property", replaced(goodDesc, "<key>oDuplex</key>", "<key>oDuplexx</key>"), goodCustom,
       {"Orbita.uidesc.plist", "(OrbitaMainPane) property 'oDuplexx'"}},
      {"garbage description", "\x01\x02 not a plist", goodCustom, {"Orbita.uidesc.plist", "not a well-formed"}},
      {"broken customisation", goodDesc, "<plist><dict><key>OrbitaPDE", {"PDECustomize.plist", "not a well-formed"}},
      {"no section for the plug-in", goodDesc, replaced(goodCustom, "<key>OrbitaPDE</key>", "<key>OtherPDE</key>"),
       {"PDECustomize.plist", "no section \"OrbitaPDE\""}},
  };
  const std::string png = root.path() + "/dialog.png";
  for (const auto& c : cases) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the tool reads it.
    std::ofstream(desc, std::ios::binary | std::ios::trunc) << c.description;
    root.write(custom, c.customisation);
    // Without this, the picture left by the previous case would satisfy the check at the end of
    // the loop.
    fs::remove(png);
    zttest::ToolResult r = zttest::runTool("dialog --root '" + root.path() + "' --bundle '" + bundle + "' '" + png + "'");
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.out;
    EXPECT_NE(r.out.find("ztpde: the panel cannot be shown: "), std::string::npos) << c.what << ": " << r.out;
    for (const std::string& m : c.mentions) EXPECT_NE(r.out.find(m), std::string::npos) << c.what << ": " << r.out;
    // The colon matters: the error line says "the panel cannot be shown", which does not match,
    // while a summary heading would.
    EXPECT_EQ(r.out.find("panel: "), std::string::npos) << c.what << ": " << r.out;
    EXPECT_TRUE(gfx::loadImage(png)) << c.what << ": the alert is drawn";
  }
  ::unsetenv("ZT_USER_PREFERENCES_DIR");
}

// Pins the script syntax that the help promises, argument order included; the tests above write
// their scripts in it.
TEST(DialogCommand, HelpListsTheScriptActions) {
  zttest::ToolResult r = zttest::runTool("dialog --help");
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* action : {"press NAME", "choose POPUP INDEX|TITLE", "toggle NAME", "type FIELD LOC LEN TEXT",
                             "answer N", "advance SECONDS", "--all", "pane NAME", "open NAME"})
    EXPECT_NE(r.out.find(action), std::string::npos) << action << "\n" << r.out;
}

}  // namespace
