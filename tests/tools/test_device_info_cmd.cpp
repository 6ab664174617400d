// ztpde device-info, the probe that lists the device dialog's installable options.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_tool.h"

namespace {

// Runs ztpde device-info on the sample driver tree and checks its exit status and printed text.
// The fixture points ZT_USER_PREFERENCES_DIR at an empty scratch folder before a test, and the
// tool, a child process, inherits that variable, so the preferences of whoever runs the tests stay
// out of the result.
const std::string kSample = std::string(ZT_SOURCE_DIR) + "/driver";

class DeviceInfoCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zt-device-info-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ + "/prefs");
    // No remembered acquisition.
    ::setenv("ZT_USER_PREFERENCES_DIR", (dir_ + "/prefs").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("ZT_USER_PREFERENCES_DIR");
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(DeviceInfoCommand, ListsTheConfiguredOptionsWithoutAcquiring) {
  zttest::ToolResult r = zttest::runTool("device-info --root '" + kSample + "' --queue Orbita_71K_3");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Paper Feed Unit = Not Installed (not acquired)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("message: (none)\nacquire: enabled\n"), std::string::npos) << r.out;
  // A stray argument is a usage error, status 2, while a well-formed command that names an unknown
  // queue fails with 1.
  EXPECT_EQ(zttest::runTool("device-info --root '" + kSample + "' extra").status, 2);
  EXPECT_EQ(zttest::runTool("device-info --root '" + kSample + "' --queue Nowhere").status, 1);
}

}  // namespace
