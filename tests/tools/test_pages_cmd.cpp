// ztpde pages, the probe a driver developer runs on a page-number text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_tool.h"

namespace {

// Passes page-number texts to ztpde pages and compares the normalized list or the error it prints.
// The argument string goes through a shell, so quoting counts: a pair of single quotes is an empty
// text, while an empty string is no argument at all.
zttest::ToolResult run(const std::string& args) { return zttest::runTool("pages " + args); }

TEST(PagesCommand, ListsOrErrors) {
  struct Case {
    std::string args;
    int status;
    std::string out;
  };
  // In the first case 3-1 is turned round and the parts are sorted, giving 3 + 1 + 3 = 7 pages.
  // Adjacent ranges join, as 1-3,4-6 becomes 1-6. Six pages break a maximum of 5 for chapter but
  // not for pagenum.
  const Case cases[] = {
      {"8-10,5,3-1", 0, "list: 1-3,5,8-10\npages: 1,2,3,5,8,9,10\ncount: 7\n"},
      {"1-3,4-6", 0, "list: 1-6\npages: 1,2,3,4,5,6\ncount: 6\n"},
      {"1-6 --type chapter --max 5", 1, "error: -6 PageNumMaxItemAlert\n"},
      {"1-6 --type pagenum --max 5", 0, "list: 1-6\npages: 1,2,3,4,5,6\ncount: 6\n"},
      {"1-5,3", 1, "error: -7 PageNumDuplicateAlert\n"},
      {"1--2", 1, "error: -1 PageNumRangeAlert\n"},
      {"''", 1, "error: -2 PageNumEmptyAlert\n"},
  };
  for (const auto& c : cases) {
    zttest::ToolResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
}

TEST(PagesCommand, MessageFromTheBundle) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/zt-pages-cmd-XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  fs::create_directories(dir + "/B.plugin/Contents/Resources");
  // The message text is looked up in the bundle, so the scratch bundle needs the real resources.
  fs::copy(fs::path(ZT_SOURCE_DIR) / "src/core/Resources", dir + "/B.plugin/Contents/Resources",
           fs::copy_options::recursive);
  zttest::ToolResult r = run("1,1 --bundle " + dir + "/B.plugin");
  EXPECT_EQ(r.out, "error: -7 PageNumDuplicateAlert\nmessage: These pages are given more than once: 1.\n");
  fs::remove_all(dir);
}

TEST(PagesCommand, UsageErrors) {
  // An empty page text exits with 1 in the table above, but no text at all is a usage error.
  for (const char* args : {"", "1 2", "1 --type pagenumber", "1 --max x", "1 --max -1"})
    EXPECT_EQ(run(args).status, 2) << args;
}

}  // namespace
