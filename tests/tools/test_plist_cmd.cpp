// The ztpde tool's plist commands, run as a user runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "run_tool.h"

namespace {

using Result = zttest::ToolResult;

// Drives plist canon and plist get through a shell and checks the exit status, the printed text
// and the files left behind. Each test works in its own temporary folder, where a Python script
// writes sample.xml and sample.bin and later checks what canon made of them. Status 0 stands for
// success, 1 for a file or key path that cannot be read, 2 for a wrong command line.
Result run(const std::string& cmd) { return zttest::runCommand(cmd); }

class PlistCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zt_plist_cmd_XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
  const std::string tool = ZTPDE_TOOL;
  const std::string peer = std::string(ZT_SOURCE_DIR) + "/tests/cf/plist_peer.py";
};

}  // namespace

TEST_F(PlistCommand, CanonRoundTripsPlistlibFiles) {
  ASSERT_EQ(run("python3 " + peer + " write " + dir).status, 0);
  for (const char* name : {"sample.xml", "sample.bin"}) {
    SCOPED_TRACE(name);
    std::string out = dir + "/canon-" + name;
    Result r = run(tool + " plist canon " + dir + "/" + name + " " + out);
    ASSERT_EQ(r.status, 0) << r.out;
    Result check = run("python3 " + peer + " check " + out);
    EXPECT_EQ(check.status, 0) << check.out;
  }
  // Canonical XML is a fixed point.
  Result again = run(tool + " plist canon " + dir + "/canon-sample.xml " + dir + "/again.xml");
  ASSERT_EQ(again.status, 0);
  EXPECT_EQ(run("cmp " + dir + "/canon-sample.xml " + dir + "/again.xml").status, 0);
}

TEST_F(PlistCommand, CanonRefusesWhatIsNoPropertyList) {
  // The shell returns the status of the last command after the semicolon, so the status checked is
  // the tool's and not echo's.
  Result r = run("echo 'not a plist' > " + dir + "/bad.plist; " + tool + " plist canon " + dir + "/bad.plist " + dir +
                 "/out.plist");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("not a readable property list"), std::string::npos) << r.out;
  // A refused input must not leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.plist"));
  EXPECT_EQ(run(tool + " plist canon " + dir + "/missing.plist " + dir + "/out.plist").status, 1);
  EXPECT_EQ(run(tool + " plist canon onlyone").status, 2);
}

TEST_F(PlistCommand, GetFollowsKeyPaths) {
  ASSERT_EQ(run("python3 " + peer + " write " + dir).status, 0);
  std::string file = dir + "/sample.bin";
  // A null out checks the status alone. Array indexes start at 0: ints/11 prints
  // 18446744073709551615, the largest unsigned 64-bit value, and ints/12 is past the end, so
  // status 1.
  struct Case {
    const char* path;
    int status;
    const char* out;
  } cases[] = {
      {"ascii", 0, "plain text\n"},
      {"ints/3", 0, "-42\n"},
      {"ints/11", 0, "18446744073709551615\n"},
      {"nested/Ключ", 0, "значение\n"},
      {"nested/deeper/deepest/2/1/0", 0, "2\n"},
      {"dates/1", 0, "1850-07-04T12:30:15Z\n"},
      {"bools/0", 0, "true\n"},
      {"emptyArray", 0, nullptr},
      {"ints/12", 1, nullptr},
      {"ints/x", 1, nullptr},
      {"missing/key", 1, nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    Result r = run(tool + " plist get " + file + " '" + c.path + "'");
    EXPECT_EQ(r.status, c.status) << r.out;
    if (c.out) {
      EXPECT_EQ(r.out, c.out);
    }
  }
  Result whole = run(tool + " plist get " + file + " emptyDict");
  EXPECT_NE(whole.out.find("<dict/>"), std::string::npos) << whole.out;
}
