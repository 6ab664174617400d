// The sample driver tree: its PPDs pass the PPD checker, open cleanly with libcups and carry
// the options, choices and limits the framework reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "cf/plist.h"
#include "cf/string.h"
#include "printcore/cups_ppd.h"

namespace {

// The macro comes from the build and points at the source tree, so the tests read the driver files
// there and not an installed copy.
const std::string kDriver = std::string(ZT_SOURCE_DIR) + "/driver";
const std::string kModels = kDriver + "/Library/Printers/PPDs/Contents/Resources/";

struct PpdCase {
  const char* name;
  std::string path;
};

// The order is part of the contract: tests use index 0 for the 71K-3, 1 for the 74K-3, and 2 and 3
// for the encoding fixtures. Add new entries at the end.
const std::vector<PpdCase>& allPpds() {
  static const std::vector<PpdCase> cases = {
      {"71K-3", kModels + "Orbita 71K-3.ppd"},
      {"74K-3", kModels + "Orbita 74K-3.ppd"},
      {"sjis fixture", kDriver + "/test-ppds/orbita-sjis.ppd"},
      {"latin1 fixture", kDriver + "/test-ppds/orbita-latin1.ppd"},
  };
  return cases;
}

// unique_ptr skips the deleter for a null pointer, so a failed open needs no special care.
struct PpdCloser {
  void operator()(ppd_file_t* p) const { ppdClose(p); }
};
using Ppd = std::unique_ptr<ppd_file_t, PpdCloser>;

// Holds null when libcups can't open or parse the file, so each caller asserts the result before
// using it.
Ppd open(const std::string& path) { return Ppd(ppdOpenFile(path.c_str())); }

// popen passes the command through a shell, and the model paths contain spaces. A quote inside the
// text closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the checker with every warning on; answers its exit status and output.
int runChecker(const std::string& path, std::string& output) {
  FILE* p = popen(("cupstestppd -W all " + shellQuote(path) + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) output += buf;
  // pclose answers the raw wait status, not the bare exit code, so only a comparison with 0 is
  // meaningful. A checker the shell can't find also ends here with a nonzero status, not with -1.
  return pclose(p);
}

// A missing option gives an empty list, just like an option without choices. Callers then report
// each required choice as lacking.
std::vector<std::string> choicesOf(ppd_file_t* ppd, const char* keyword) {
  std::vector<std::string> out;
  if (ppd_option_t* o = ppdFindOption(ppd, keyword))
    for (int i = 0; i < o->num_choices; ++i) out.emplace_back(o->choices[i].choice);
  return out;
}

// The pointer leads into the open PPD and is valid only until that is closed.
ppd_group_t* findGroup(ppd_file_t* ppd, const char* name) {
  for (int i = 0; i < ppd->num_groups; ++i)
    if (std::string(ppd->groups[i].name) == name) return &ppd->groups[i];
  return nullptr;
}

TEST(DriverPpd, EveryPpdPassesTheCheckerWithoutWarnings) {
  for (const auto& c : allPpds()) {
    SCOPED_TRACE(c.name);
    std::string out;
    int status = runChecker(c.path, out);
    ASSERT_NE(status, -1) << "cupstestppd could not be started";
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(": PASS"), std::string::npos) << out;
    // Warnings can leave the exit status at 0 and the verdict at PASS, so the output is searched
    // for them separately.
    EXPECT_EQ(out.find("WARN"), std::string::npos) << out;
  }
}

TEST(DriverPpd, DefaultsDoNotConflictAndIdentifyTheModel) {
  for (const auto& c : allPpds()) {
    SCOPED_TRACE(c.name);
    Ppd ppd = open(c.path);
    ASSERT_TRUE(ppd) << ppdErrorString(ppdLastError(nullptr));
    // Conflicts are counted among marked choices; without this step there would be nothing marked
    // to conflict.
    ppdMarkDefaults(ppd.get());
    EXPECT_EQ(ppdConflicts(ppd.get()), 0);
    EXPECT_STREQ(ppd->manufacturer, "ORBITA");
    std::string model = ppd->modelname;
    EXPECT_TRUE(model == "Orbita 71K-3" || model == "Orbita 74K-3") << model;
    // libcups leaves the parentheses of the product in place, so code that shows the name has to
    // strip them itself.
    EXPECT_EQ(std::string(ppd->product), "(" + model + ")");
    EXPECT_NE(ppd->nickname, nullptr);
    EXPECT_NE(ppdFindAttr(ppd.get(), "FileVersion", nullptr), nullptr);
  }
}

// Choices the framework maps to its own values; a renamed choice silently breaks a mapping.
struct Required {
  const char* option;
  std::vector<const char*> choices;
};

const std::vector<Required> kRequired = {
    {"PageSize", {"A3", "A4", "A5", "B4", "B5", "Letter", "Legal"}},
    {"SupportPageSize", {"Off", "CustomPaper", "LongPaper", "OtherPSize"}},
    {"ZTInputSlot", {"Auto", "Tray1", "Tray2", "ManualFeed"}},
    {"MediaType", {"Plain", "CustomMedia1", "__Custom_Profile__"}},
    {"ZTMediaColor", {"White", "__Custom_Profile__"}},
    {"Prepunched", {"False", "True", "__Custom_Profile__"}},
    {"ZTMediaWeight", {"Normal", "__Custom_Profile__"}},
    {"ZTDuplex", {"Single", "Double", "Booklet"}},
    {"Binding", {"LeftBinding", "RightBinding", "TopBinding"}},
    {"Combination",
     {"None", "2in1", "2repeat", "2repeatreL", "2repeatreR", "2repeatreU", "2repeatreD", "2x2",
      "3x3", "4x4"}},
    {"ZTBorderLine", {"False", "True"}},
    {"PunchSet", {"False", "True"}},
    {"PunchOption", {"2holes", "3holes", "4holes"}},
    {"StapleSet", {"False", "True"}},
    {"StapleOption", {"1StapleLeft", "1StapleRight", "2Staples", "CenterStaple"}},
    {"Fold", {"None", "HalfFold", "Stitch"}},
    {"OutputMethod", {"Off", "Secure", "Store", "StorePrint", "Wait", "ProofMode", "AuthPrint"}},
    {"SelectColor", {"Color", "ColorFixed"}},
    // No "Custom" choice: libcups reserves that name for custom options and renames it.
    {"OriginalImageType", {"Document", "CAD", "DTP", "Photo", "Presen", "Text", "Web"}},
    {"ZTAuthentication", {"False", "True"}},
    {"ZTSection", {"False", "True"}},
    {"CopyProtectSet", {"False", "True"}},
    {"CopyProtectOption", {"CopyProtect", "StampRepeat"}},
    {"JimonModeHideOption", {"Off", "On"}},
    {"Collate", {"False", "True"}},
    {"OutputBin", {"InnerTray", "ShiftTray", "BookletTray"}},
};

TEST(DriverPpd, ModelsCarryTheOptionsAndChoicesTheFrameworkReads) {
  // Only the first two PPDs are real models; the encoding fixtures aren't held to this list.
  for (int m = 0; m < 2; ++m) {
    const auto& c = allPpds()[m];
    SCOPED_TRACE(c.name);
    Ppd ppd = open(c.path);
    ASSERT_TRUE(ppd);
    for (const auto& r : kRequired) {
      auto have = choicesOf(ppd.get(), r.option);
      std::set<std::string> set(have.begin(), have.end());
      for (const char* choice : r.choices)
        EXPECT_TRUE(set.count(choice)) << r.option << " lacks " << choice;
    }
    // The placeholder choice is never a default and never sits among the real choices.
    for (const char* o : {"MediaType", "ZTMediaColor", "Prepunched", "ZTMediaWeight"}) {
      ppd_option_t* opt = ppdFindOption(ppd.get(), o);
      ASSERT_NE(opt, nullptr) << o;
      // The placeholder has to be the last choice, so code may treat the ones before it as the
      // real list.
      EXPECT_STREQ(opt->choices[opt->num_choices - 1].choice, "__Custom_Profile__") << o;
      EXPECT_STRNE(opt->defchoice, "__Custom_Profile__") << o;
    }
  }
}

TEST(DriverPpd, CustomPageSizeLimits) {
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(allPpds()[m].name);
    Ppd ppd = open(allPpds()[m].path);
    ASSERT_TRUE(ppd);
    EXPECT_TRUE(ppd->variable_sizes);
    // Index 0 is the width and 1 the length, in points: custom pages run from 100 by 148 to 864 by
    // 3600.
    EXPECT_FLOAT_EQ(ppd->custom_min[0], 100);
    EXPECT_FLOAT_EQ(ppd->custom_min[1], 148);
    EXPECT_FLOAT_EQ(ppd->custom_max[0], 864);
    EXPECT_FLOAT_EQ(ppd->custom_max[1], 3600);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ppd->custom_margins[i], 12);
    ppd_size_t* a4 = ppdPageSize(ppd.get(), "A4");
    ASSERT_NE(a4, nullptr);
    EXPECT_FLOAT_EQ(a4->width, 595);
    EXPECT_FLOAT_EQ(a4->length, 842);
    EXPECT_FLOAT_EQ(a4->left, 12);
    // The top is measured from the lower edge of the sheet, so a 12 point margin on an 842 point
    // page gives 842 - 12 = 830.
    EXPECT_FLOAT_EQ(a4->top, 830);
  }
}

// Marking a setting against the installed options conflicts, or not, as each model's hardware
// says: the 71K-3 takes its lower trays as an option, the 74K-3 has them built in.
TEST(DriverPpd, InstalledOptionsConstrainSettingsPerModel) {
  struct Case {
    int model;
    const char* option;
    const char* choice;
    bool conflicts;
  };
  // The same setting may differ by model: Tray3 conflicts on model 0 and not on model 1, while LCT
  // conflicts on both because neither has that unit installed by default.
  const Case cases[] = {
      {0, "ZTInputSlot", "Tray3", true},   {1, "ZTInputSlot", "Tray3", false},
      {0, "ZTInputSlot", "LCT", true},     {1, "ZTInputSlot", "LCT", true},
      {0, "StapleSet", "True", true},      {1, "StapleSet", "True", true},
      {0, "OutputMethod", "Store", true},  {1, "OutputMethod", "Store", false},
      {1, "Fold", "TriFold", true},        {0, "ZTDuplex", "Double", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(allPpds()[c.model].name) + " " + c.option + " " + c.choice);
    // Opened afresh for each case, so that a setting marked by one case can't cause a conflict in
    // the next.
    Ppd ppd = open(allPpds()[c.model].path);
    ASSERT_TRUE(ppd);
    ppdMarkDefaults(ppd.get());
    // An unknown choice would mark nothing and report no conflict, and the cases expecting none
    // would then pass for the wrong reason.
    ASSERT_NE(ppdFindChoice(ppdFindOption(ppd.get(), c.option), c.choice), nullptr);
    // ppdMarkOption answers the number of conflicts after marking, so anything above zero means
    // that the defaults and this setting clash.
    EXPECT_EQ(ppdMarkOption(ppd.get(), c.option, c.choice) > 0, c.conflicts);
  }
}

TEST(DriverPpd, InstallableOptionsGroupAndSymmetricConstraints) {
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(allPpds()[m].name);
    Ppd ppd = open(allPpds()[m].path);
    ASSERT_TRUE(ppd);
    ppd_group_t* g = findGroup(ppd.get(), "InstallableOptions");
    ASSERT_NE(g, nullptr);
    std::set<std::string> keys;
    for (int i = 0; i < g->num_options; ++i) keys.insert(g->options[i].keyword);
    for (const char* k : {"LCTUnit", "Finisher", "PunchUnit", "HardDisk"}) EXPECT_TRUE(keys.count(k)) << k;
    // These two units belong to one model each: the feed unit must be present on the 71K-3 and
    // absent on the 74K-3, the folding unit the other way round.
    EXPECT_EQ(keys.count("PaperFeedUnit"), m == 0 ? 1u : 0u);
    EXPECT_EQ(keys.count("MultiFoldUnit"), m == 1 ? 1u : 0u);

    // Each constraint becomes one text of option, choice, option, choice, so its mirror can be
    // looked up by building the same text with the halves swapped.
    std::set<std::string> rows;
    for (int i = 0; i < ppd->num_consts; ++i) {
      const ppd_const_t& c = ppd->consts[i];
      rows.insert(std::string(c.option1) + ' ' + c.choice1 + ' ' + c.option2 + ' ' + c.choice2);
    }
    for (int i = 0; i < ppd->num_consts; ++i) {
      const ppd_const_t& c = ppd->consts[i];
      // "StapleSet True Finisher False", for instance, would need "Finisher False StapleSet True".
      // With both directions present, a conflict is found whichever of the two options is examined
      // first.
      EXPECT_TRUE(rows.count(std::string(c.option2) + ' ' + c.choice2 + ' ' + c.option1 + ' ' + c.choice1))
          << "no mirror of " << c.option1 << ' ' << c.choice1 << ' ' << c.option2 << ' ' << c.choice2;
    }
  }
}

// Queue files use underscores where the model name has spaces and a hyphen, so the model is read
// from the PPD's contents and not derived from the file name.
TEST(DriverPpd, QueuePpdsLeadToTheirModels) {
  const std::pair<const char*, const char*> queues[] = {{"Orbita_71K_3", "Orbita 71K-3"},
                                                       {"Orbita_74K_3", "Orbita 74K-3"}};
  for (const auto& [queue, model] : queues) {
    Ppd ppd = open(kDriver + "/etc/cups/ppd/" + queue + ".ppd");
    ASSERT_TRUE(ppd) << queue;
    EXPECT_STREQ(ppd->modelname, model);
  }
}

// The files hold their texts in their declared encoding; libcups hands them out as UTF-8.
TEST(DriverPpd, FixturesDeclareTheirEncodingAndReadAsUtf8) {
  struct Case {
    int index;
    const char* encoding;
    const char* rawText;   // bytes in the file
    const char* utf8Text;  // what libcups answers
  };
  const Case cases[] = {
      {2, "JIS83-RKSJ", "\x8b\x8b\x8e\x86\x83\x67\x83\x8c\x83\x43",
       "\xe7\xb5\xa6\xe7\xb4\x99\xe3\x83\x88\xe3\x83\xac\xe3\x82\xa4"},
      {3, "ISOLatin1", "S\xe9lection automatique", "S\xc3\xa9lection automatique"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(allPpds()[c.index].name);
    FILE* f = fopen(allPpds()[c.index].path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string raw;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) raw.append(buf, n);
    fclose(f);
    // The file must hold the text in its own encoding and must not hold the UTF-8 form. A UTF-8
    // match further down can then only come from the conversion done by libcups.
    EXPECT_NE(raw.find(c.rawText), std::string::npos);
    EXPECT_EQ(raw.find(c.utf8Text), std::string::npos);

    Ppd ppd = open(allPpds()[c.index].path);
    ASSERT_TRUE(ppd);
    ppd_attr_t* enc = ppdFindAttr(ppd.get(), "LanguageEncoding", nullptr);
    ASSERT_NE(enc, nullptr);
    EXPECT_STREQ(enc->value, c.encoding);
    ppd_option_t* slot = ppdFindOption(ppd.get(), "ZTInputSlot");
    ASSERT_NE(slot, nullptr);
    // The option's text and those of its choices are joined with "|", because the expected words
    // may stand in either place, depending on the fixture.
    std::string texts = slot->text;
    for (int i = 0; i < slot->num_choices; ++i) texts += std::string("|") + slot->choices[i].text;
    EXPECT_NE(texts.find(c.utf8Text), std::string::npos) << texts;
    // Translated texts must not disturb the group's name, by which other code finds it.
    EXPECT_NE(findGroup(ppd.get(), "InstallableOptions"), nullptr);
  }
}

// The customisation and settings files against the PPDs they describe.
const std::string kPlists = kDriver + "/Library/Printers/ORBITA/71K-3/Plist/";

// Null means that the file could not be read or that its root is something other than a
// dictionary. The returned reference keeps the dictionary alive after the local root ends.
cf::Ref<cf::Dictionary> readDict(const std::string& path) {
  auto root = cf::plist::readFile(path);
  return cf::Ref<cf::Dictionary>(cf::dyn<cf::Dictionary>(root));
}

// An object of another type reads as empty text, so a test for emptiness also catches a value
// stored with the wrong type.
std::string str(const cf::Object* o) {
  auto* s = cf::dyn<cf::String>(o);
  return s ? s->utf8() : std::string();
}

TEST(DriverData, CustomPaperNamesAreSupportedSizesWithinThePpdRange) {
  auto root = readDict(kPlists + "PDECustomize.plist");
  ASSERT_TRUE(root);
  // Pointers from getAs are borrowed from the dictionary, so root must stay alive while they are
  // in use.
  auto* section = root->getAs<cf::Dictionary>("OrbitaPDE");
  ASSERT_NE(section, nullptr);
  auto* enable = section->getAs<cf::Boolean>("Enable");
  ASSERT_NE(enable, nullptr);
  EXPECT_TRUE(enable->value());

  auto* paper = root->getAs<cf::Dictionary>("CustomPaper");
  ASSERT_NE(paper, nullptr);
  auto* names = paper->getAs<cf::Array>("option");
  ASSERT_NE(names, nullptr);
  // An empty list would skip the loops below and let the test pass without checking a single name.
  ASSERT_GT(names->count(), 0);
  for (int m = 0; m < 2; ++m) {
    Ppd ppd = open(allPpds()[m].path);
    ASSERT_TRUE(ppd);
    auto sizes = choicesOf(ppd.get(), "SupportPageSize");
    for (int64_t i = 0; i < names->count(); ++i) {
      std::string name = str(names->at(i));
      SCOPED_TRACE(std::string(allPpds()[m].name) + " " + name);
      // Each name does double duty: it must be a SupportPageSize choice of both models and also
      // the key of its own limits dictionary.
      EXPECT_NE(std::find(sizes.begin(), sizes.end(), name), sizes.end());
      auto* limits = paper->getAs<cf::Dictionary>(name);
      ASSERT_NE(limits, nullptr);
      // Limits are stored as text. stod throws on text without a number, so an absent or mistyped
      // limit fails the test instead of counting as 0.
      auto value = [&](const char* k) { return std::stod(str(limits->get(k))); };
      // The named range has to lie inside the PPD's custom range: a MinWidth of 90 would fail
      // against the lower bound of 100, a MaxWidth of 900 against 864.
      EXPECT_GE(value("MinWidth"), ppd->custom_min[0]);
      EXPECT_LE(value("MaxWidth"), ppd->custom_max[0]);
      EXPECT_GE(value("MinHeight"), ppd->custom_min[1]);
      EXPECT_LE(value("MaxHeight"), ppd->custom_max[1]);
    }
  }
}

// The device-option table is built per installable option of the PPD and stops at the first
// option without rules, so every option of both models needs an entry.
TEST(DriverData, MibRulesCoverEveryInstallableOptionWithItsChoices) {
  auto root = readDict(kPlists + "PDECustomize.plist");
  ASSERT_TRUE(root);
  auto* info = root->getAs<cf::Dictionary>("PrinterInfo");
  ASSERT_NE(info, nullptr);
  auto* mib = info->getAs<cf::Dictionary>("MIB");
  ASSERT_NE(mib, nullptr);

  std::map<std::string, std::set<std::string>> choices;  // over both models
  for (int m = 0; m < 2; ++m) {
    Ppd ppd = open(allPpds()[m].path);
    ASSERT_TRUE(ppd);
    ppd_group_t* g = findGroup(ppd.get(), "InstallableOptions");
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < g->num_options; ++i) {
      const ppd_option_t& o = g->options[i];
      EXPECT_NE(mib->getAs<cf::Dictionary>(o.keyword), nullptr) << allPpds()[m].name << " " << o.keyword;
      // One rules file serves both models, so a choice counts as known when either model has it.
      for (int c = 0; c < o.num_choices; ++c) choices[o.keyword].insert(o.choices[c].choice);
    }
  }
  for (const auto& [keyword, set] : choices) {
    SCOPED_TRACE(keyword);
    auto* rules = mib->getAs<cf::Dictionary>(keyword);
    // A missing entry has already been reported in the loop above, so it is only skipped here.
    if (!rules) continue;
    auto* enabled = rules->getAs<cf::Boolean>("Enable");
    // Options switched off, or without the switch, need an entry but no working rules.
    if (!enabled || !enabled->value()) continue;
    auto* oids = rules->getAs<cf::Array>("OID");
    auto* items = rules->getAs<cf::Array>("item");
    ASSERT_TRUE(oids && items);
    for (int64_t i = 0; i < items->count(); ++i) {
      auto* it = cf::dyn<cf::Dictionary>(items->at(i));
      ASSERT_NE(it, nullptr);
      std::string name = str(it->get("Name"));
      EXPECT_TRUE(set.count(name)) << name << " is no choice of " << keyword;
      auto* conds = it->getAs<cf::Array>("Conditions");
      auto* expr = it->getAs<cf::Array>("Conditions2nd");
      ASSERT_TRUE(conds && expr) << name;
      for (int64_t c = 0; c < conds->count(); ++c) {
        auto* entry = cf::dyn<cf::Dictionary>(conds->at(c))->getAs<cf::Number>("OID_Entry");
        ASSERT_NE(entry, nullptr);
        // OID_Entry is an index into the OID array: with two OIDs, 0 and 1 are valid and 2 fails.
        EXPECT_LT(entry->int64Value(), oids->count()) << name;
      }
      for (int64_t e = 0; e < expr->count(); ++e) {
        std::string code = str(expr->at(e));
        // Tokens that start with a digit are indexes into Conditions; the others are passed over.
        // With three conditions, "2" is accepted and "3" fails. The cast matters because isdigit
        // is undefined for negative char values.
        if (!code.empty() && isdigit(static_cast<unsigned char>(code[0]))) {
          EXPECT_LT(std::stoll(code), conds->count()) << name << " refers to condition " << code;
        }
      }
    }
  }
}

TEST(DriverData, ModelSettingsAndQueues) {
  auto settings = readDict(kPlists + "PDEDriverSettings.plist");
  ASSERT_TRUE(settings);
  auto* models = settings->getAs<cf::Array>("Models");
  ASSERT_NE(models, nullptr);
  // Model name to its pair of key ID and model ID. If a name occurs twice, the later row replaces
  // the earlier one.
  std::map<std::string, std::pair<int64_t, int64_t>> ids;
  for (int64_t i = 0; i < models->count(); ++i) {
    auto* row = cf::dyn<cf::Dictionary>(models->at(i));
    ASSERT_NE(row, nullptr);
    auto* key = row->getAs<cf::Number>("EncryptKeyID");
    auto* model = row->getAs<cf::Number>("EncryptModelID");
    ASSERT_TRUE(key && model);
    ids[str(row->get("ModelName"))] = {key->int64Value(), model->int64Value()};
  }
  // Checked before the lookups below, since operator[] on a map would quietly add a missing model
  // with zeros and compare those.
  ASSERT_EQ(ids.count("Orbita 71K-3"), 1u);
  ASSERT_EQ(ids.count("Orbita 74K-3"), 1u);
  // The two models must differ in key ID but share the model ID, so neither number can stand in
  // for the other.
  EXPECT_NE(ids["Orbita 71K-3"].first, ids["Orbita 74K-3"].first);
  EXPECT_EQ(ids["Orbita 71K-3"].second, ids["Orbita 74K-3"].second);
  auto* snmp = settings->getAs<cf::Dictionary>("SNMP");
  ASSERT_NE(snmp, nullptr);
  EXPECT_FALSE(str(snmp->get("DefaultCommunity")).empty());

  auto root = readDict(kPlists + "PDECustomize.plist");
  ASSERT_TRUE(root);
  auto* sleep = root->getAs<cf::Dictionary>("ModelFunction");
  ASSERT_NE(sleep, nullptr);
  // The pointer moves from the outer dictionary to the one inside it; from here on it holds one
  // entry per model name.
  sleep = sleep->getAs<cf::Dictionary>("SleepMode");
  ASSERT_NE(sleep, nullptr);
  // Goes through every model of the settings file, so a model added there also needs a sleep
  // entry.
  for (const auto& [name, unused] : ids) EXPECT_FALSE(str(sleep->get(name)).empty()) << name;

  auto queues = readDict(kDriver + "/etc/cups/queues.plist");
  ASSERT_TRUE(queues);
  auto* list = queues->getAs<cf::Array>("Queues");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  // The order of the list counts: the 71K-3 queue comes first.
  EXPECT_EQ(str(cf::dyn<cf::Dictionary>(list->at(0))->get("Name")), "Orbita_71K_3");
  for (int64_t i = 0; i < list->count(); ++i) {
    auto* q = cf::dyn<cf::Dictionary>(list->at(i));
    ASSERT_NE(q, nullptr);
    std::string uri = str(q->get("DeviceURI"));
    // Each queue must lead to a loopback address, so that printing to the sample queues stays on
    // this machine.
    EXPECT_NE(uri.find("://127."), std::string::npos) << uri;
    // The stored path is appended to the driver folder as it stands, so it has to begin with a
    // slash.
    Ppd ppd = open(kDriver + str(q->get("PPD")));
    EXPECT_TRUE(ppd) << str(q->get("PPD"));
  }
}

}  // namespace
