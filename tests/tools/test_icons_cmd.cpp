// ztpde icons, the probe that shows the setting-icon row for a ticket.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/image.h"
#include "run_tool.h"

namespace {

// Feeds ztpde icons a small settings plist and checks the slots it lists and the height of the row
// image it writes. Both files live in a scratch folder named after the process id, which keeps
// test processes running side by side apart.
const std::string kSample = std::string(ZT_SOURCE_DIR) + "/driver";

TEST(IconsCommand, ListsTheRowAndWritesIt) {
  const std::string dir = std::filesystem::temp_directory_path() / ("zt-icons-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the tool opens it.
  std::ofstream(dir + "/settings.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>com.apple.print.PrintSettings.PMLayoutNUp</key><true/>"
         "<key>com.apple.print.PrintSettings.PMLayoutRows</key><integer>2</integer>"
         "<key>com.apple.print.PrintSettings.PMLayoutColumns</key><integer>2</integer>"
         "</dict></plist>\n";
  zttest::ToolResult r =
      zttest::runTool("icons --root '" + kSample + "' --settings '" + dir + "/settings.plist' '" + dir + "/row.png'");
  EXPECT_EQ(r.status, 0) << r.out;
  // Only the start of the layout icon's path is matched, so its ending may vary.
  EXPECT_NE(r.out.find("slot 0 IcLy: pv/Layout/PageLayout_"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("slot 1 IcJm: pv/JobManage/Jobmanagement_print.icns\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("(missing)"), std::string::npos) << r.out;
  auto row = gfx::loadImage(dir + "/row.png");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->height(), 60);

  EXPECT_EQ(zttest::runTool("icons").status, 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
