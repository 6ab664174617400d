// ztpde model-check, run as a driver developer runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_tool.h"

namespace {

// Runs ztpde model-check on the sample driver tree and on broken roots, and matches fragments of
// its output. All tests go through this helper, which puts the subcommand in front of their
// arguments and returns the exit status with both output streams, so a message is found whichever
// stream it was written to.
zttest::ToolResult run(const std::string& args) { return zttest::runTool("model-check " + args); }

const std::string kSample = std::string(ZT_SOURCE_DIR) + "/driver";

TEST(ModelCheckCommand, BothSampleModelsAreSupported) {
  zttest::ToolResult r = run("--root '" + kSample + "' --all");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("queue: Orbita_71K_3"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ticket key: 71K-3"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ticket key: 74K-3"), std::string::npos) << r.out;
  // The searches for a negative answer cover the whole output, so one unsupported model among
  // several fails the test even when the others pass.
  EXPECT_EQ(r.out.find("supported: no"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("initial view state: 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("enabled for OrbitaPDE: yes"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("enabled for OrbitaPDE: no"), std::string::npos) << r.out;
}

TEST(ModelCheckCommand, DefaultsToTheSampleTreeAndEveryQueue) {
  zttest::ToolResult r = run("");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("queue: Orbita_71K_3"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ticket key: 74K-3"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("supported: no"), std::string::npos) << r.out;

  r = run("--queue Orbita_74K_3");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("queue: Orbita_74K_3"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Orbita_71K_3"), std::string::npos) << r.out;
}

TEST(ModelCheckCommand, FailuresExitOneWithAMessage) {
  // mkdtemp overwrites the X characters in place, so the template has to be a writable array and
  // not a pointer to a literal.
  char tmpl[] = "/tmp/zt-model-cmd-XXXXXX";
  std::filesystem::path empty = mkdtemp(tmpl);
  std::filesystem::create_directories(empty / "noqueues/etc/cups");
  {
    std::ofstream(empty / "noqueues/etc/cups/queues.plist")
        << "<plist version=\"1.0\"><dict><key>Queues</key><array/></dict></plist>";
  }
  struct Case {
    std::string args;
    const char* message;
  };
  // The roots fail at different stages. The scratch folder itself has no etc/cups/queues.plist to
  // read, while its noqueues subfolder has a readable one whose Queues array is empty.
  const Case cases[] = {
      {"--root '" + kSample + "' --queue Nope", "no print queue named \"Nope\""},
      {"--root '" + empty.string() + "'", "cannot read the queue configuration"},
      {"--root /nonexistent-zt-root", "is not a folder"},
      {"--root '" + empty.string() + "/noqueues'", "no print queue is configured"},
  };
  for (const auto& c : cases) {
    zttest::ToolResult r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
  // An unknown flag is a usage error, 2, as opposed to the failures above that exit with 1.
  EXPECT_EQ(run("--bogus").status, 2);
  std::filesystem::remove_all(empty);
}

}  // namespace
