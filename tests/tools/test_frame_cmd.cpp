// ztpde frame, the probe that draws the main frame and lists its controls.
#include <gtest/gtest.h>

#include <string>

#include "../host/driver_root.h"
#include "cf/cf.h"
#include "graphics/image.h"
#include "run_tool.h"

namespace {

// Draws the main frame through ztpde frame twice, before and after editing the customize plist of
// a DriverRoot tree, and compares the view and control state printed each time. The edit shows up
// without any reload step because each run is a new process.
TEST(FrameCommand, ShowsTheSectionsViewSettingsAndWritesTheFrame) {
  zttest::DriverRoot root;
  zttest::ToolResult r = zttest::runTool("frame --root '" + root.path() + "' '" + root.path() + "/plain.png'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("selected view: paper preview\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("control 1100: enabled, shown\n"), std::string::npos) << r.out;
  auto image = gfx::loadImage(root.path() + "/plain.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 640);

  root.editPlist(zttest::kCustomize, [](cf::MutableDictionary& d) {
    auto* panel = cf::dyn<cf::MutableDictionary>(d.get("OrbitaPDE"));
    // With detail as the fixed default and the selector not shown, control 1100 goes from enabled
    // and shown to disabled and hidden.
    panel->set("PaperViewDefault", cf::Boolean::get(false));
    panel->set("PaperViewFixed", cf::Boolean::get(true));
    panel->set("ShowViewTypeSelect", cf::Boolean::get(false));
  });
  r = zttest::runTool("frame --root '" + root.path() + "' '" + root.path() + "/detail.png'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("initial view: detail\nselected view: detail\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("control 1100: disabled, hidden\n"), std::string::npos) << r.out;

  // Leaving out the output path is a usage error, 2; a bundle path that does not exist fails with
  // 1.
  EXPECT_EQ(zttest::runTool("frame").status, 2);
  EXPECT_EQ(zttest::runTool("frame --bundle /nonexistent '" + root.path() + "/x.png'").status, 1);
}

}  // namespace
