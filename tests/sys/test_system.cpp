#include "sys/system.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zt-sys-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    sys::testing::failNextRenames(0);
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string read(const std::string& path) {
    std::string out;
    EXPECT_TRUE(sys::readFile(path, out));
    return out;
  }
  int entries() {
    int n = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    return n;
  }
  std::string dir;
};

TEST_F(SystemTest, AFailedReplaceLeavesTheOldFileAndNoTemporary) {
  std::string path = dir + "/prefs.plist";
  ASSERT_TRUE(sys::writeFileAtomically(path, std::string_view("old")));
  sys::testing::failNextRenames(1);
  EXPECT_FALSE(sys::writeFileAtomically(path, std::string_view("new")));
  EXPECT_EQ(read(path), "old");
  EXPECT_EQ(entries(), 1);
  EXPECT_TRUE(sys::writeFileAtomically(path, std::string_view("new")));
  EXPECT_EQ(read(path), "new");
}

TEST_F(SystemTest, NewFilesFollowTheUmaskReplacedFilesKeepTheirMode) {
  mode_t old = umask(002);
  std::string path = dir + "/admin.plist";
  ASSERT_TRUE(sys::writeFileAtomically(path, std::string_view("a")));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  umask(022);
  ASSERT_TRUE(sys::writeFileAtomically(path, std::string_view("b")));
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  umask(old);
}

TEST_F(SystemTest, FixedPathsResolveUnderTheRoot) {
  std::string before = sys::root();
  sys::setRoot(dir + "/");
  EXPECT_EQ(sys::resolve("/Library/Preferences"), dir + "/Library/Preferences");
  EXPECT_EQ(sys::resolve("relative/path"), "relative/path");
  sys::setRoot("/");
  EXPECT_EQ(sys::resolve("/etc/cups/ppd"), "/etc/cups/ppd");
  sys::setRoot(before);
}

TEST_F(SystemTest, ReadFileRefusesWhatIsNoRegularFileOrTooLarge) {
  std::string out;
  EXPECT_FALSE(sys::readFile(dir, out));
  EXPECT_FALSE(sys::readFile(dir + "/missing", out));
  std::string path = dir + "/big";
  ASSERT_TRUE(sys::writeFileAtomically(path, std::string(100, 'x')));
  EXPECT_FALSE(sys::readFile(path, out, 99));
  EXPECT_TRUE(sys::readFile(path, out, 100));
}

}  // namespace
