// ztpde ticket dump, run as a driver developer runs it on a saved print-settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cf/cf.h"
#include "cf/plist.h"
#include "run_tool.h"

namespace {

// Saves print settings to a file, runs ztpde ticket dump on it and checks the ticket entries it
// prints. A long value may be stored whole under its key and also in pieces under the key with
// #01, #02 and so on; the dump shows them as one line and remarks on pieces that do not fit. Other
// cases cover unreadable files, an unknown queue and a queue without entries.
zttest::ToolResult run(const std::string& args) { return zttest::runTool("ticket " + args); }

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class TicketDumpCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zt_ticket_cmd_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Writes the settings and returns what the tool prints for them. The checks are EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  std::string dump(const cf::Dictionary* settings) {
    std::string file = dir_ + "/settings.plist";
    EXPECT_TRUE(cf::plist::writeFile(file, settings));
    zttest::ToolResult r = run("dump --root '" + sample_ + "' --queue Orbita_71K_3 --settings '" + file + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
  std::string dir_;
  const std::string sample_ = std::string(ZT_SOURCE_DIR) + "/driver";
};

TEST_F(TicketDumpCommand, JoinsPiecesAndShowsOnlyTheTicket) {
  // 100 ideographs: 300 bytes of UTF-8, in pieces of 85 and 15 characters.
  const std::string whole = repeat("\u5370", 100);
  auto settings = cf::MutableDictionary::create();
  settings->set("Comment", cf::str(whole));
  // 85 ideographs of 3 bytes make 255 bytes, and the other 15 follow in the second piece. Joined
  // they equal the whole value, so the dump gives only the count of pieces.
  settings->set("Comment#01", cf::str(repeat("\u5370", 85)));
  settings->set("Comment#02", cf::str(repeat("\u5370", 15)));
  // The piece joins to abc, which differs from the whole abcdef: the whole value is shown and the
  // odd join is noted.
  settings->set("Stale", cf::str("abcdef"));
  settings->set("Stale#01", cf::str("abc"));
  // There is no whole value here, so the line is built from the pieces: ab and cd give abcd.
  settings->set("Lost#01", cf::str("ab"));
  settings->set("Lost#02", cf::str("cd"));
  // Number 02 is missing, so joining ends after x and piece 03 is listed by itself as stray.
  settings->set("Gap#01", cf::str("x"));
  settings->set("Gap#03", cf::str("z"));
  settings->set("Collate", cf::str("True"));
  settings->set("WoLEnable", cf::Ref<cf::Object>(cf::Boolean::falseValue()));
  settings->set("com.apple.print.PrintSettings.PMCopies", cf::Number::create(3));
  std::string out = dump(settings.get());

  const char* expected[] = {
      "queue: Orbita_71K_3\n",
      "Collate = True\n",
      "Gap = x (1 piece, without the whole value)\n",
      "Lost = abcd (2 pieces, without the whole value)\n",
      "Stale = abcdef (1 piece joined unlike it: abc)\n",
      "Gap#03 = z (a stray piece)\n",
  };
  for (const char* line : expected) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_NE(out.find("Comment = " + whole + " (2 pieces)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("WoLEnable = "), std::string::npos) << out;
  EXPECT_EQ(out.find("Comment#"), std::string::npos) << out;  // pieces are shown joined
  EXPECT_EQ(out.find("com.apple.print."), std::string::npos) << out;  // the host's keys are not the ticket
}

TEST_F(TicketDumpCommand, Failures) {
  std::filesystem::path notPlist = dir_ + "/garbage.plist";
  FILE* f = fopen(notPlist.c_str(), "w");
  fputs("not a property list", f);
  // Closing flushes the text to disk, which must happen before the tool opens the file.
  fclose(f);
  struct Case {
    std::string args;
    int status;
  };
  const Case cases[] = {
      {"dump --root '" + sample_ + "' --settings '" + notPlist.string() + "'", 1},
      {"dump --root '" + sample_ + "' --settings '" + dir_ + "/missing.plist'", 1},
      {"dump --root '" + sample_ + "' --queue NoSuchQueue", 1},
      {"show", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.args).status, c.status) << c.args;

  // A fresh queue's settings carry no ticket entries yet.
  zttest::ToolResult r = run("dump --root '" + sample_ + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  // With no --queue the sample tree yields Orbita_71K_3. Comparing the whole output proves that no
  // entry line follows.
  EXPECT_EQ(r.out, "queue: Orbita_71K_3\n");
}

}  // namespace
