// ztpde ppd options, run as a driver developer runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "run_tool.h"

namespace {

using Result = zttest::ToolResult;

// Runs ztpde ppd options on a PPD file given with --ppd, or on a queue looked up under --root, and
// searches the listing for expected text. A file that cannot be opened as a PPD gives status 1 and
// a message with its path, and --ppd without a value gives 2.
Result run(const std::string& args) { return zttest::runTool("ppd options " + args); }

const std::string kSample = std::string(ZT_SOURCE_DIR) + "/driver";
// Built from kSample, so it must stay below it: constants in one file are initialised in the order
// they are written.
const std::string kModels = kSample + "/Library/Printers/PPDs/Contents/Resources/";

bool has(const Result& r, const std::string& s) { return r.out.find(s) != std::string::npos; }

TEST(PPDOptionsCommand, SamplePPDsShowTheirOptions) {
  for (const char* model : {"Orbita 71K-3.ppd", "Orbita 74K-3.ppd"}) {
    Result r = run("--ppd '" + kModels + model + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r, "option PageSize \"Paper Size\": default 1 (A4)")) << r.out;
    EXPECT_TRUE(has(r, "  1 A4 \"A4\" paper 595x842")) << r.out;
    EXPECT_TRUE(has(r, "option MediaType \"Paper Type\"")) << r.out;
    EXPECT_FALSE(has(r, "__Custom_Profile__")) << r.out;
    // The line break and two spaces require an indented line after the heading, so an empty list
    // fails.
    EXPECT_TRUE(has(r, "installable options:\n  ")) << r.out;
    EXPECT_TRUE(has(r, "HardDisk None -> OutputMethod")) << r.out;
    // The pane of every option says why a choice is greyed out.
    EXPECT_TRUE(has(r, "  1 2_3Holes \"2/3 Holes\" disabled: PPD constraint *Finisher None *PunchUnit 2_3Holes\n"))
        << r.out;
  }
  Result q = run("--root '" + kSample + "' --queue Orbita_74K_3");
  ASSERT_EQ(q.status, 0) << q.out;
  EXPECT_TRUE(has(q, "(queue Orbita_74K_3)")) << q.out;
}

TEST(PPDOptionsCommand, FilesLibcupsCannotOpen) {
  std::string bad = ::testing::TempDir() + "/zt-not-a-ppd.ppd";
  // The unnamed stream closes at the end of this statement, so the text is on disk before the tool
  // runs.
  std::ofstream(bad) << "not a PPD\n";
  for (const std::string& file : {bad, std::string("/nonexistent/none.ppd")}) {
    Result r = run("--ppd '" + file + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r, "cannot open " + file)) << r.out;
  }
  EXPECT_EQ(run("--ppd").status, 2);
}

}  // namespace
