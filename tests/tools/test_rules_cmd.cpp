// ztpde rules check, the probe a driver developer runs on a rule file before shipping it, and
// ztpde rules explain, which says why settings are greyed out or changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_tool.h"

namespace {

// Runs ztpde rules check and rules explain and looks for expected lines in what they print. The
// check tests use the sample rule files and small broken ones written to a temporary folder; the
// explain tests set options, a page orientation or a PPD and look for the constraint or rule that
// is named as the reason. Status 0 is success, 1 a file or value that does not work out, 2 a
// malformed command line.
const std::string kPlist = std::string(ZT_SOURCE_DIR) + "/driver/Library/Printers/ORBITA/71K-3/Plist/";

zttest::ToolResult run(const std::string& args) { return zttest::runTool("rules " + args); }

TEST(RulesCommand, SampleFilesLoadWholly) {
  zttest::ToolResult cst = run("check '" + kPlist + "PDECustomize.CST.plist'");
  EXPECT_EQ(cst.status, 0) << cst.out;
  // With 0 as its start, rfind can match only at the very beginning, so the heading must be the
  // first line.
  EXPECT_EQ(cst.out.rfind("CST rule set for OrbitaPDE\n", 0), 0u) << cst.out;
  EXPECT_NE(cst.out.find("rules: 12 (12 walked)\n"), std::string::npos) << cst.out;
  EXPECT_NE(cst.out.find("  [0] M_OPE_DPICO conditions 3 of group 0, options 1\n"), std::string::npos);
  // The tool prints note: lines for rules it skips and for parts it finds broken, so their absence
  // shows that the whole file was taken.
  EXPECT_EQ(cst.out.find("note:"), std::string::npos) << cst.out;

  // The UICST file holds every plug-in's rules; only this plug-in's and the shared ones count.
  zttest::ToolResult ui = run("check '" + kPlist + "PDECustomize.UICST.plist'");
  EXPECT_EQ(ui.status, 0) << ui.out;
  EXPECT_NE(ui.out.find("UICST rule set for OrbitaPDE\n"), std::string::npos);
  EXPECT_NE(ui.out.find("rules: 3 (3 walked)\n"), std::string::npos) << ui.out;
  zttest::ToolResult other = run("check '" + kPlist + "PDECustomize.UICST.plist' --plugin Nobody");
  // Skipping another plug-in's rules is only a note and leaves the status at 0. OrbitaPDE gets 3
  // rules from this file and Nobody gets 1, the shared one.
  EXPECT_EQ(other.status, 0);
  EXPECT_NE(other.out.find("note: CST[1]: not for this plug-in: skipped\n"), std::string::npos) << other.out;
  EXPECT_NE(other.out.find("rules: 1 (1 walked)\n"), std::string::npos) << other.out;
}

TEST(RulesCommand, BrokenFilesSayWhere) {
  char tmpl[] = "/tmp/zt-rules-cmd-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  // Wraps the body in a plist envelope and returns the path already in shell quotes, so the cases
  // can join it straight into their arguments. The stream closes within the statement, before the
  // tool reads the file.
  auto write = [&](const char* name, const std::string& body) {
    std::ofstream(dir + "/" + name) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" << body
                                    << "</plist>\n";
    return "'" + dir + "/" + name + "'";
  };
  // The plug-in's entry exists but has no CONDITIONS. That gets past the lookup by name and fails
  // one step later, while --plugin Other on the same file fails at the lookup itself.
  const std::string noGroups = write("nogroups.plist", "<dict><key>OrbitaPDE</key><dict><key>CST</key><string>x</string></dict></dict>");
  const std::string notDict = write("array.plist", "<array/>");
  // Each row looks for one line, so the first two rows repeat a command to check both its note and
  // its final error.
  struct Case {
    std::string args;
    int status;
    std::string expect;  // a line of the output
  } cases[] = {
      {"check " + noGroups, 1, "note: CONDITIONS: missing, not an array or empty\n"},
      {"check " + noGroups, 1, "malformed rule set (-50) at CONDITIONS\n"},
      {"check " + noGroups + " --plugin Other", 1, "no rule set under \"Other\"\n"},
      {"check " + notDict, 1, "not a property list with a dictionary at the top\n"},
      {"check " + dir + "/missing.plist", 1, "not a property list with a dictionary at the top\n"},
      {"check", 2, "usage: ztpde rules check FILE [--plugin NAME] [--ppd FILE]\n"},
      {"list " + noGroups, 2, "usage: ztpde rules check FILE [--plugin NAME] [--ppd FILE]\n"},
  };
  for (const Case& c : cases) {
    zttest::ToolResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.args << "\n" << r.out;
  }
  // The loop uses only EXPECT checks, so a failed row does not return early and this clean-up is
  // still reached.
  std::filesystem::remove_all(dir);
}

TEST(RulesCommand, ExplainSaysWhyOnTheSampleQueueAndOnAnyPPD) {
  // In the first case the two --set values form one constrained pair, so Double is reported as
  // disabled and ZTDuplex as changed although it was asked for. An orientation outside 1 to 4 or a
  // --set without an equals sign gives 2; a well-formed choice that the option lacks gives 1.
  struct Case {
    std::string args;
    int status;
    // Fragments that must each appear somewhere, in any order. The one starting with " of " leaves
    // out the rule number, so it matches whichever rule of that file is named.
    std::vector<std::string> lines;
  } cases[] = {
      {"explain --set PageSize=Env10 --set ZTDuplex=Double",
       0,
       {"disabled ZTDuplex/Double: PPD constraint *PageSize Env10 *ZTDuplex Double\n",
        "changed ZTDuplex: PPD constraint *PageSize Env10 *ZTDuplex Double\n",
        "disabled StapleSet/True: PPD constraint *PageSize Env10 *StapleSet True\n",
        " of /Library/Printers/ORBITA/71K-3/Plist/PDECustomize.CST.plist"}},
      {"explain --ppd '" + std::string(ZT_SOURCE_DIR) + "/driver/etc/cups/ppd/Orbita_74K_3.ppd' --set Finisher=None",
       0,
       {"disabled PunchUnit/2_3Holes: PPD constraint *Finisher None *PunchUnit 2_3Holes\n"}},
      // The rule on the host's page: a landscape page switches Rotate 180 off.
      {"explain --orientation 4",
       0,
       {"changed ZTRotate180: rule 9 of /Library/Printers/ORBITA/71K-3/Plist/PDECustomize.CST.plist\n",
        "disabled ZTRotate180: rule 9 of /Library/Printers/ORBITA/71K-3/Plist/PDECustomize.CST.plist\n"}},
      {"explain --orientation 5", 2, {"--orientation wants 1 (portrait) to 4 (reverse landscape)"}},
      {"explain --set ZTDuplex=Sideways", 1, {"ZTDuplex has no choice Sideways"}},
      {"explain --set ZTDuplex", 2, {"--set ZTDuplex: not KEY=VALUE"}},
      {"explain --ppd /nonexistent/none.ppd", 1, {"cannot open the PPD /nonexistent/none.ppd"}},
  };
  for (const Case& c : cases) {
    zttest::ToolResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    for (const std::string& l : c.lines) EXPECT_NE(r.out.find(l), std::string::npos) << c.args << "\n" << l << r.out;
  }
}

}  // namespace
