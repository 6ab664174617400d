/*
 * Exercises the sys file, path and library helpers against the real file system and the real
 * dynamic loader. Each SystemTest case works in a fresh mkdtemp folder, so a count of its entries
 * speaks only of what that case and the code under test left there. Failures are provoked by a
 * rename hook, overlong names, a forked writer and a size limit, and the folder is then inspected
 * for content and leftovers. The hook, the umask, the root and the log sink outlive a single case,
 * so their earlier or neutral state is put back after use.
 */
#include "sys/system.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zt-sys-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // Disarms the hook even when a case stopped at a failed ASSERT, so that a leftover count
    // cannot fail a rename in the next case.
    sys::testing::failNextRenames(0);
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // Uses EXPECT because ASSERT returns void and does not compile in a function that returns a
  // string. After a failed read the caller still gets out and goes on.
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
  // Every name, dot files (temporaries) included.
  int allEntries() {
    int n = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(d);
    return n;
  }
  bool exists(const std::string& name) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link whose target is gone still counts as
    // existing.
    return lstat((dir + "/" + name).c_str(), &st) == 0;
  }
  std::string dir;
};

TEST_F(SystemTest, AFailedReplaceLeavesTheOldFileAndNoTemporary) {
  std::string path = dir + "/prefs.plist";
  ASSERT_TRUE(sys::writeFileAtomically(path, std::string_view("old")));
  // Arms a single failure: the next write fails at its rename and the one after it goes through
  // without disarming.
  sys::testing::failNextRenames(1);
  EXPECT_FALSE(sys::writeFileAtomically(path, std::string_view("new")));
  EXPECT_EQ(read(path), "old");
  EXPECT_EQ(allEntries(), 1);
  EXPECT_TRUE(sys::writeFileAtomically(path, std::string_view("new")));
  EXPECT_EQ(read(path), "new");
}

TEST_F(SystemTest, AnUnsyncedReplaceIsAtomicToo) {
  std::string path = dir + "/picture.png";
  ASSERT_TRUE(sys::writeFileAtomically(path, std::string_view("old"), sys::Durability::Unsynced));
  sys::testing::failNextRenames(1);
  EXPECT_FALSE(sys::writeFileAtomically(path, std::string_view("new"), sys::Durability::Unsynced));
  EXPECT_EQ(read(path), "old");
  EXPECT_EQ(allEntries(), 1);
  EXPECT_TRUE(sys::writeFileAtomically(path, std::string_view("new"), sys::Durability::Unsynced));
  EXPECT_EQ(read(path), "new");
  EXPECT_EQ(allEntries(), 1);
}

TEST_F(SystemTest, EveryLegalNameIsWritable) {
  // A temporary named by adding a suffix to its target would fail within these lengths: with 12
  // more bytes, 243 becomes 255 and still fits, while 244 becomes 256.
  for (size_t length : {1, 200, 243, 244, 250, 255}) {
    std::string path = dir + "/" + std::string(length, 'n');
    EXPECT_TRUE(sys::writeFileAtomically(path, std::string_view("v"))) << length;
    EXPECT_EQ(read(path), "v") << length;
    ::unlink(path.c_str());
  }
  EXPECT_FALSE(sys::writeFileAtomically(dir + "/" + std::string(256, 'n'), std::string_view("v")));
  EXPECT_EQ(allEntries(), 0);
}

// A writer killed between creating its temporary and the rename leaves the temporary behind; the
// next write into the folder removes it, and leaves other writers' and other names alone.
TEST_F(SystemTest, TemporariesOfKilledWritersGoAtTheNextWrite) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string t = dir + "/.zt-" + std::to_string(getpid()) + "-0";
    int fd = open(t.c_str(), O_WRONLY | O_CREAT, 0600);
    // _exit skips the exit handlers and the buffered output that fork copied from the test
    // process. The exit code tells the parent whether all 4 bytes were written.
    _exit(fd >= 0 && write(fd, "torn", 4) == 4 ? 0 : 1);
  }
  int status = 0;
  // The child must be reaped first: until then it is a zombie whose process id still exists, and
  // its temporary would not look abandoned.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto touch = [&](const std::string& name, time_t age) {
    std::string p = dir + "/" + name;
    int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    // Sets access and modification time back by age seconds. An ASSERT in this lambda leaves only
    // the lambda, not the test.
    struct timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  };
  const std::string live = ".zt-" + std::to_string(getpid()) + "-999999";
  // The parent process is still running, so only the age of 7200 seconds can be the reason for
  // removing this one.
  const std::string old = ".zt-" + std::to_string(getppid()) + "-5";
  touch(live, 0);
  touch(old, 2 * 3600);
  // This name and the next are as old but lack the full pattern: one has no numbers, the other has
  // the mark in the middle.
  touch(".zt-notours", 2 * 3600);
  touch("prefs.plist.zt-1-1", 2 * 3600);
  // The child's torn file and the four touched ones.
  ASSERT_EQ(allEntries(), 5);
  ASSERT_TRUE(sys::writeFileAtomically(dir + "/prefs.plist", std::string_view("new")));
  EXPECT_FALSE(exists(".zt-" + std::to_string(child) + "-0")) << "its writer is gone";
  EXPECT_FALSE(exists(old)) << "older than any write takes";
  EXPECT_TRUE(exists(live));
  EXPECT_TRUE(exists(".zt-notours"));
  EXPECT_TRUE(exists("prefs.plist.zt-1-1"));
  EXPECT_EQ(read(dir + "/prefs.plist"), "new");
}

TEST_F(SystemTest, NewFilesFollowTheUmaskReplacedFilesKeepTheirMode) {
  mode_t old = umask(002);
  std::string path = dir + "/admin.plist";
  ASSERT_TRUE(sys::writeFileAtomically(path, std::string_view("a")));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // 0666 without the umask bits 002 is 0664.
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  // Under this umask a new file would get 0644, so the 0600 found below can only come from the
  // replaced file.
  umask(022);
  ASSERT_TRUE(sys::writeFileAtomically(path, std::string_view("b")));
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  umask(old);
}

TEST_F(SystemTest, FixedPathsResolveUnderTheRoot) {
  std::string before = sys::root();
  // The root is given with a trailing slash, and the resolved path must still have a single slash
  // at the joint.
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
  // The limit is inclusive: 100 bytes fail against 99 and pass against 100.
  EXPECT_FALSE(sys::readFile(path, out, 99));
  EXPECT_TRUE(sys::readFile(path, out, 100));
}

// A library loaded on first use: its functions bound, or none of them and one line saying why.
TEST(LoadLibrary, BindsEveryFunctionOrNoneWithOneLogLine) {
  std::vector<std::string> logged;
  sys::setLogSink([&](const std::string& l) { logged.push_back(l); });
  const char* (*version)() = nullptr;
  unsigned long (*crc)(unsigned long, const unsigned char*, unsigned) = nullptr;

  EXPECT_TRUE(sys::loadLibrary("zlib", "libz.so.1",
                               {sys::libraryFunction("zlibVersion", version), sys::libraryFunction("crc32", crc)},
                               "nothing is compressed"));
  ASSERT_TRUE(version && crc);
  EXPECT_NE(std::string(version()), "");
  // 0xCBF43926 is the standard CRC-32 check value for these nine digits, so the pointer is shown
  // to be callable with this signature.
  EXPECT_EQ(crc(0, reinterpret_cast<const unsigned char*>("123456789"), 9), 0xCBF43926ul);
  EXPECT_TRUE(logged.empty());

  EXPECT_FALSE(sys::loadLibrary("zlib", "libz.so.1",
                                {sys::libraryFunction("zlibVersion", version),
                                 sys::libraryFunction("zt_no_such_function", crc)},
                                "nothing is compressed"));
  EXPECT_FALSE(version || crc);  // none bound, not only the missing one
  EXPECT_FALSE(sys::loadLibrary("zlib", "libzt-no-such-library.so.0", {sys::libraryFunction("zlibVersion", version)},
                                "nothing is compressed"));
  EXPECT_FALSE(version);
  // The sink refers to the local vector, so it has to be removed before the test returns.
  sys::setLogSink({});
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0], "zlib: libz.so.1 has no zt_no_such_function; nothing is compressed");
  // The loader's own wording in the parentheses varies between systems, so only the text on both
  // sides of it is compared.
  EXPECT_EQ(logged[1].rfind("zlib: libzt-no-such-library.so.0 cannot be loaded (", 0), 0u) << logged[1];
  EXPECT_NE(logged[1].find("); nothing is compressed"), std::string::npos) << logged[1];
}

}  // namespace
