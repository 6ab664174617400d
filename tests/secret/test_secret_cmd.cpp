// ztpde secret encode|decode, run as the driver developer runs it, on a private copy of the
// sample driver tree.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// status is the tool's exit code, or -1 when the pipe could not be opened or the command did not
// exit normally.
struct Result {
  int status;
  std::string out;
};

// Each test gets its own temporary copy of the driver tree, so files it writes there cannot affect
// the source tree or other tests.
class SecretCommand : public ::testing::Test {
 protected:
  fs::path root;

  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/zt-secret-cmd-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root = dir;
    fs::copy(fs::path(ZT_TEST_DIR) / "../../driver", root, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(root); }

  // The shell parses args as written, so a test can put a redirection in it. Input goes between
  // single quotes and so must not contain one; an empty input adds no pipe at all. In a pipeline
  // the shell reports the last command's status, which is the tool's.
  Result run(const std::string& args, const std::string& input = "") {
    std::string cmd = std::string(ZTPDE_TOOL) + " secret " + args + " --root " + root.string();
    if (!input.empty()) cmd = "printf '%s' '" + input + "' | " + cmd;
    FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
    Result r{-1, {}};
    if (!p) return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // Only one trailing newline is dropped, so that out can be passed straight back as an
    // argument.
    if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
    return r;
  }
};

TEST_F(SecretCommand, EncodesAndDecodesPerQueueModel) {
  Result a = run("encode AuthPassword 1234");
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.out.size(), 32u);
  EXPECT_EQ(run("decode AuthPassword " + a.out).out, "1234");
  Result b = run("encode --queue Orbita_74K_3 AuthPassword 1234");
  ASSERT_EQ(b.status, 0);
  EXPECT_NE(b.out, a.out) << "the two models have different key ids";
  EXPECT_EQ(run("decode --queue Orbita_74K_3 AuthPassword " + b.out).out, "1234");

  // UserName is stored as plain hexadecimal digits: 'A' is 0x41 and 'B' is 0x42. Below, "-" takes
  // the value from standard input.
  EXPECT_EQ(run("encode UserName AB").out, "4142");
  EXPECT_EQ(run("encode AuthPassword -", "1234").out.size(), 32u);

  EXPECT_EQ(run("decode AuthPassword 123").status, 1);
  Result notDigits = run("decode UserName ZZ");
  EXPECT_EQ(notDigits.status, 1);
  EXPECT_EQ(notDigits.out, "");
  // An empty input string would leave standard input unpiped, so the empty value comes from
  // /dev/null. It still encrypts to one 16-byte block, 32 digits, and decoding it gives status 0,
  // which sets it apart from a failed decode with the same empty output.
  Result cleared = run("encode AuthPassword - </dev/null");
  ASSERT_EQ(cleared.out.size(), 32u);
  Result empty = run("decode AuthPassword " + cleared.out);
  EXPECT_EQ(empty.status, 0) << "a stored empty value decodes";
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(run("encode --queue NoSuchQueue AuthPassword 1").status, 1);
  EXPECT_EQ(run("encode AuthPassword").status, 2);
}

// With the administrator's custom key enabled, secret values are encrypted under it.
TEST_F(SecretCommand, UsesTheAdministratorsCustomKey) {
  // This has to run before the preferences file exists, so that it is encrypted under the table
  // key.
  const std::string plain = run("encode AuthPassword 1234").out;
  Result key = run("encode CustomAESKeyInfo administrator-key-0001");
  ASSERT_EQ(key.status, 0);
  fs::create_directories(root / "Library/Preferences");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the next command reads it. The custom key is stored in its encoded form, as the tool printed
  // it.
  std::ofstream(root / "Library/Preferences/jp.zt-ORBITA.printers.71K-3.Orbita_71K_3.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>CustomAESEnable</key>\n\t<string>TRUE</string>\n"
         "\t<key>CustomAESKeyInfo</key>\n\t<string>" << key.out << "</string>\n</dict>\n</plist>\n";
  Result custom = run("encode AuthPassword 1234");
  ASSERT_EQ(custom.status, 0);
  EXPECT_NE(custom.out, plain);
  EXPECT_EQ(run("decode AuthPassword " + custom.out).out, "1234");
  EXPECT_EQ(run("decode AuthPassword " + plain).status, 1) << "the table key no longer applies";
}

}  // namespace
