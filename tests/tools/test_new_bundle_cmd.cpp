// ztpde new-bundle and ztpde driver add-plugin: what they write, and what they refuse to write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../host/driver_root.h"
#include "cf/array.h"
#include "cf/cf.h"
#include "cf/dictionary.h"
#include "cf/plist.h"
#include "run_tool.h"

namespace {

namespace fs = std::filesystem;

// Generates a plug-in bundle with ztpde new-bundle, merges its driver files into a DriverRoot tree
// with ztpde driver add-plugin, and reads the resulting plists back through readDict. The merge
// test builds on itself: each add-plugin run works on the files the previous one left, so the
// order of its steps matters. readDict yields a null reference when the plist's root is not a
// dictionary, which callers assert on before looking up keys where a failure is likely.
cf::Ref<cf::Dictionary> readDict(const std::string& path) {
  cf::Ref<cf::Object> o = cf::plist::readFile(path);
  return cf::Ref<cf::Dictionary>(cf::dyn<cf::Dictionary>(o.get()));
}

TEST(NewBundleCommand, WritesTheBundleAndItsDriverFilesAndRefusesBadNames) {
  zttest::DriverRoot root;
  const std::string dir = root.path() + "/Acme";
  zttest::ToolResult r = zttest::runTool("new-bundle Acme '" + dir + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* f : {"CMakeLists.txt", "Info.plist", "Acme.cpp", "Resources/en.lproj/Acme.uidesc.plist",
                        "Resources/en.lproj/Localizable.strings", "driver/AcmePDE.section.plist",
                        "driver/AcmePDE.CST.plist"})
    EXPECT_TRUE(fs::is_regular_file(dir + "/" + f)) << f;
  std::ifstream src(dir + "/Acme.cpp");
  std::string code((std::istreambuf_iterator<char>(src)), {});
  EXPECT_NE(code.find("return cf::str(\"AcmePDE\");"), std::string::npos);
  // Searching for a single @ catches a leftover placeholder whatever its name, and also means the
  // generated source can hold no other @.
  EXPECT_EQ(code.find('@'), std::string::npos) << "every placeholder filled";
  auto rules = readDict(dir + "/driver/AcmePDE.CST.plist");
  ASSERT_TRUE(rules);
  EXPECT_TRUE(rules->get("AcmePDE"));

  // The folder was filled by the first run, so the same command that succeeded above now has to
  // fail.
  EXPECT_EQ(zttest::runTool("new-bundle Acme '" + dir + "'").status, 1) << "a folder with files is not overwritten";
  // The bad names start with a digit, contain a space, climb out of the folder, or run to 41
  // letters. The single quotes are for the shell, so that the tool receives each name as one
  // argument.
  for (const std::string& bad : {std::string("'9Lives'"), std::string("'Ac me'"), std::string("'../x'"), std::string(41, 'A')})
    EXPECT_EQ(zttest::runTool("new-bundle " + bad + " '" + root.path() + "/other'").status, 2) << bad;
  // The plug-in name is checked as well as the bundle name. Without the quotes the shell would end
  // the command at the semicolon.
  EXPECT_EQ(zttest::runTool("new-bundle Acme --plugin 'a;b' '" + root.path() + "/other'").status, 2);
  // All refused commands aimed at this folder, so its absence shows that they were turned down
  // before anything was created.
  EXPECT_FALSE(fs::exists(root.path() + "/other"));
}

TEST(DriverCommand, AddPluginMergesSectionAndRulesAndRefusesAMalformedRuleSet) {
  zttest::DriverRoot root;
  const std::string plist = root.path() + "/Library/Printers/ORBITA/71K-3/Plist/";
  const std::string dir = root.path() + "/Acme";
  ASSERT_EQ(zttest::runTool("new-bundle Acme '" + dir + "'").status, 0);
  // The section file goes into PDECustomize.plist and the rules into PDECustomize.CST.plist, both
  // under the plug-in's name.
  zttest::ToolResult r = zttest::runTool("driver add-plugin AcmePDE --section '" + dir +
                                         "/driver/AcmePDE.section.plist' --rules '" + dir +
                                         "/driver/AcmePDE.CST.plist' --root '" + root.path() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  auto custom = readDict(plist + "PDECustomize.plist");
  ASSERT_TRUE(custom);
  EXPECT_TRUE(custom->get("OrbitaPDE")) << "other plug-ins stay";
  auto* section = cf::dyn<cf::Dictionary>(custom->get("AcmePDE"));
  ASSERT_TRUE(section);
  EXPECT_TRUE(section->get("Account"));
  auto cst = readDict(plist + "PDECustomize.CST.plist");
  ASSERT_TRUE(cst);
  EXPECT_TRUE(cst->get("OrbitaPDE") && cst->get("AcmePDE"));
  // Runs the merged rules through the tool's own check, which goes further than finding the key in
  // the file.
  r = zttest::runTool("rules check '" + plist + "PDECustomize.CST.plist' --plugin AcmePDE");
  EXPECT_EQ(r.status, 0) << r.out;

  // Merging only the rules again keeps the plug-in's section as it was merged.
  r = zttest::runTool("driver add-plugin AcmePDE --rules '" + dir + "/driver/AcmePDE.CST.plist' --root '" +
                      root.path() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("section kept"), std::string::npos) << r.out;
  custom = readDict(plist + "PDECustomize.plist");
  section = cf::dyn<cf::Dictionary>(custom->get("AcmePDE"));
  ASSERT_TRUE(section);
  // Account comes from the generated section file, so finding it after a run without --section
  // tells the kept section from a default one.
  EXPECT_TRUE(section->get("Account")) << "the section was replaced by the default one";

  // A new plug-in without --section gets an enabled section with a "Main" group; a file's only rule set is the
  // plug-in's whatever its name there.
  // --encrypt adds keys to the encryption targets once, keeping the listed ones.
  r = zttest::runTool("driver add-plugin Beta --rules '" + dir + "/driver/AcmePDE.CST.plist' --encrypt BetaPin " +
                      "--encrypt SectionPassword --root '" + root.path() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  custom = readDict(plist + "PDECustomize.plist");
  auto* beta = cf::dyn<cf::Dictionary>(custom->get("Beta"));
  ASSERT_TRUE(beta);
  EXPECT_TRUE(beta->get("Main"));
  EXPECT_TRUE(readDict(plist + "PDECustomize.CST.plist")->get("Beta"));
  auto* targets = cf::dyn<cf::Array>(custom->get("EncryptTargetKeys"));
  ASSERT_TRUE(targets);
  std::string listed;
  // Joins the keys in array order with a space after each, so one comparison covers content, order
  // and repeats.
  for (int64_t i = 0; i < targets->count(); ++i)
    if (auto* k = cf::dyn<cf::String>(targets->at(i))) listed += k->utf8() + " ";
  // SectionPassword was already listed and appears once although it was passed again; BetaPin is
  // new and goes to the end.
  EXPECT_EQ(listed, "SecurePrintPassword AuthPassword SectionPassword CopyProtectPassword AcquireCommunity "
                    "CustomAESKeyInfo BetaPin ");
  r = zttest::runTool("secret encode --root '" + root.path() + "' BetaPin 1234");
  EXPECT_EQ(r.status, 0) << r.out;
  // 31323334 is the text 1234 as hexadecimal ASCII bytes, so finding it would mean that the value
  // was only encoded.
  EXPECT_EQ(r.out.find("31323334"), std::string::npos) << "encrypted now: " << r.out;

  // A malformed rule set leaves every file as it was.
  std::ofstream(root.path() + "/bad.plist") << cf::plist::toXML(
      cf::MutableDictionary::create({{"CST", cf::str("not an array")}}).get());
  const std::string before = cf::plist::toXML(readDict(plist + "PDECustomize.plist").get());
  r = zttest::runTool("driver add-plugin Gamma --rules '" + root.path() + "/bad.plist' --root '" + root.path() + "'");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("malformed rule set"), std::string::npos) << r.out;
  // Both sides are parsed and written out again, so this compares the contents of
  // PDECustomize.plist and not its bytes.
  EXPECT_EQ(cf::plist::toXML(readDict(plist + "PDECustomize.plist").get()), before);
  // A section file that cannot be read fails with 1, whereas a missing plug-in name or a missing
  // driver subcommand is a usage error, 2.
  EXPECT_EQ(zttest::runTool("driver add-plugin Gamma --section /nonexistent --root '" + root.path() + "'").status, 1);
  EXPECT_EQ(zttest::runTool("driver add-plugin --root '" + root.path() + "'").status, 2);
  EXPECT_EQ(zttest::runTool("driver").status, 2);
}

}  // namespace
