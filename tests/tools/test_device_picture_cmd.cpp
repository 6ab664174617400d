// ztpde device-picture, the probe that shows the device dialog's printer picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/image.h"
#include "run_tool.h"

namespace {

// Runs ztpde device-picture on the sample driver tree, then checks both the text it prints and the
// PNG it writes. The fixture owns a scratch folder for the output and for an empty preferences
// folder, which the tool learns of through the environment set in SetUp.
const std::string kSample = std::string(ZT_SOURCE_DIR) + "/driver";

class DevicePictureCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zt-device-picture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ + "/prefs");
    // No remembered acquisition: the PPD's configured choices.
    ::setenv("ZT_USER_PREFERENCES_DIR", (dir_ + "/prefs").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("ZT_USER_PREFERENCES_DIR");
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(DevicePictureCommand, ListsTheLayersAndTextsAndWritesThePicture) {
  // The options and the ticket's OutputBin decide which layers are expected below, while
  // ZTInputSlot=Tray2 comes back as the text "Tray 2".
  zttest::ToolResult r = zttest::runTool("device-picture --root '" + kSample +
                                         "' --queue Orbita_74K_3 --option Finisher=BookletFinisher "
                                         "--option MultiFoldUnit=Installed --ticket OutputBin=FoldTray "
                                         "--ticket ZTInputSlot=Tray2 '" + dir_ + "/dv.png'");
  ASSERT_EQ(r.status, 0) << r.out;
  // One string holds all four lines, so the layers must come one after another and in this order.
  EXPECT_NE(r.out.find("layer body.png\nlayer finisher_booklet.png\nlayer fold_unit.png\nlayer out_fold.png\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("(missing)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("printer name: Orbita 74K-3 PS\npaper source: Tray 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("file version: 1.0.0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Pict/dv/ver/logo.png\n"), std::string::npos) << r.out;
  auto picture = gfx::loadImage(dir_ + "/dv.png");
  // Stops the test when the picture did not load, since the next lines dereference it.
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 240);
  EXPECT_EQ(picture->height(), 180);
}

TEST_F(DevicePictureCommand, RejectsUnknownOptionsAndBadUsage) {
  // An unknown option in a well-formed command gives 1. The two commands after it are usage
  // errors, 2: one has no output path, the other a ticket entry with nothing before its equals
  // sign.
  EXPECT_EQ(zttest::runTool("device-picture --root '" + kSample + "' --option Nothing=1 '" + dir_ + "/x.png'").status, 1);
  EXPECT_EQ(zttest::runTool("device-picture --root '" + kSample + "'").status, 2);
  EXPECT_EQ(zttest::runTool("device-picture --root '" + kSample + "' --ticket =x '" + dir_ + "/x.png'").status, 2);
}

}  // namespace
