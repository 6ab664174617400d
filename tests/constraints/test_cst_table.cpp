// Loading rule sets into tables: limits, dropped elements, the fall-back table, the rule walk,
// the context slots, and reading conditional item arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/frame_fixture.h"
#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "cf/plist.h"
#include "constraints/cst_table.h"
#include "printcore/cups_ppd.h"

namespace {

using Obj = cf::Ref<cf::Object>;

// The four one-letter builders keep the rule sets below readable as nested literals; each returns
// a reference that owns its object.
Obj S(const char* s) { return cf::str(s); }
Obj N(int64_t v) { return cf::Number::create(v); }
Obj A(std::vector<Obj> items) {
  std::vector<cf::Ref<cf::Object>> v(items.begin(), items.end());
  return cf::Array::create(std::move(v));
}
Obj D(cf::Dictionary::Map m) { return cf::Dictionary::create(std::move(m)); }

// One condition item as a rule set spells it. The operator is passed as its name, not its number,
// so each load also runs the name lookup. The same shape serves for CONDITIONS entries and for a
// rule's "Change" and "Object" parts.
Obj cond(const char* name, const char* item, int64_t value, const char* op) {
  return D({{"FeatureName", S(name)}, {"FeatureItem", S(item)}, {"FeatureValue", N(value)}, {"wNextOp", S(op)}});
}
// The empty operator name is accepted and loads as 0, whereas an unknown name such as "BOGUS" is
// an error.
Obj part() { return cond("ZTDuplex", "Double", -1, ""); }

// Returns the map rather than a finished dictionary so that a test can overwrite or erase single
// keys before rule() wraps it. The defaults refer to group 0, step list 0 and option entry 0,
// which ruleSetMap's tables satisfy.
cf::Dictionary::Map ruleMap(int64_t group = 0, int64_t list = 0, int64_t numCondition = 1) {
  return {{"Change", part()},          {"instruction", S("M_OPE_VRCHG")}, {"iStepOfCondition2nd", N(0)},
          {"lpCondition", N(group)},   {"lpCondition2nd", N(list)},       {"NumCondition", N(numCondition)},
          {"NumOpt", N(1)},            {"lpOpt", N(0)},                   {"Object", part()}};
}
Obj rule(cf::Dictionary::Map m) { return D(std::move(m)); }

// The smallest set that loads with status 0, provided at least one rule is passed; an empty list
// makes the loader fall back with -50. "OPTION" is left out, so tests about options add it
// themselves.
cf::Dictionary::Map ruleSetMap(std::vector<Obj> rules) {
  return {{"CONDITIONS", A({A({cond("PageSize", "A4", -1, "IDENT_EQU")})})},
          {"CONDITIONS2ND", A({A({S("0"), S("IDENT_NONE")})})},
          {"CST", A(std::move(rules))}};
}

// The status check is non-fatal and the table is returned even for an expected error, because a
// failed load still hands one back. The temporary plugin string lives until the call has returned.
std::unique_ptr<_cstTable> load(const Obj& set, int32_t expect = 0, const char* plugin = nullptr, bool isUI = false) {
  std::unique_ptr<_cstTable> t;
  EXPECT_EQ(CstTableCreateFromRuleSet(set.get(), plugin ? cf::str(plugin).get() : nullptr, isUI, &t), expect);
  return t;
}

// Counts up to the first index that yields null. A dropped rule therefore hides the ones after it,
// and the result can be smaller than NumRecord.
int32_t walkLength(const _cstTable* t) {
  int32_t n = 0;
  while (CstTableWalkRule(t, n)) ++n;
  return n;
}

TEST(CstTable, OpcodeNamesAndValues) {
  // The flag asks for an exact-case match: "ident_equ" is found with false and gives 0 with true.
  // 0 also stands for an unknown name, so it cannot be told from a failed lookup.
  EXPECT_EQ(CstOpcodeFromName(cf::str("IDENTIFIER_MIN").get(), true), 1000);
  EXPECT_EQ(CstOpcodeFromName(cf::str("ident_equ").get(), false), IDENT_EQU);
  EXPECT_EQ(CstOpcodeFromName(cf::str("ident_equ").get(), true), 0);
  EXPECT_EQ(CstOpcodeFromName(cf::str("kPDE_CONTROLTYPE_MAX").get(), true), 1044);
  EXPECT_EQ(CstOpcodeFromName(cf::str("IDENT_XYZ").get(), false), 0);
  EXPECT_STREQ(CstOpcodeName(M_OPE_HINT), "M_OPE_HINT");
  EXPECT_EQ(CstOpcodeName(999), nullptr);
}

TEST(CstTable, LoadsRuleWithItsParts) {
  auto t = load(D(ruleSetMap({rule(ruleMap())})));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->NumConditionGroup, 1);
  EXPECT_EQ(t->NumConditionItem[0], 1);
  EXPECT_STREQ(t->Condition[0][0]->FeatureName, "PageSize");
  EXPECT_EQ(t->Condition[0][0]->wNextOp, IDENT_EQU);
  // The list is {"0", "IDENT_NONE"}: numbers and operator names share one array, and the
  // terminator sits at index 1.
  EXPECT_EQ(t->Condition2nd[0][1], IDENT_NONE);
  EXPECT_EQ(t->NumRecord, 1);
  const _cstRecord* r = CstTableWalkRule(t.get(), 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->instruction, M_OPE_VRCHG);
  // The record points into the table's own condition and step storage instead of holding copies,
  // so it must not outlive the table.
  EXPECT_EQ(r->conditions, t->Condition[0][0].get());
  EXPECT_EQ(r->lpCondition2nd, t->Condition2nd[0]);
  EXPECT_STREQ(r->Change.FeatureItem, "Double");
  EXPECT_EQ(r->Change.wNextOp, 0);
  // Without "OPTION" entry 0 is a grey-out that rules may name, though the count stays 0.
  EXPECT_EQ(t->NumOption, 0);
  EXPECT_EQ(r->NumOpt, 1);
  EXPECT_EQ(r->lpOpt[0].instruction, O_OPE_GOUT);
  EXPECT_EQ(CstTableWalkRule(t.get(), 1), nullptr);
}

// All nine texts go into one step list, so an entry that reads as 0 must still keep its index.
// Leading digits count ("7a" gives 7), names match in either case, and too large a number stops at
// INT32_MAX, yet the 32-digit text gives 0 instead of the limit.
TEST(CstTable, StepTexts) {
  struct {
    const char* text;
    int32_t step;
  } cases[] = {{"3", 3},         {"-2", -2},           {"7a", 7},   {"a7", 0}, {"", 0},
               {"ident_and", IDENT_AND}, {"IDENT_NONE", IDENT_NONE}, {"99999999999", INT32_MAX},
               {"12345678901234567890123456789012", 0}};
  std::vector<Obj> steps;
  for (auto& c : cases) steps.push_back(S(c.text));
  auto m = ruleSetMap({rule(ruleMap())});
  m["CONDITIONS2ND"] = A({A(steps)});
  auto t = load(D(m));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(t->Condition2nd[0][i], cases[i].step) << cases[i].text;
}

TEST(CstTable, MalformedConditionItems) {
  // An unknown operator discards its whole group, including the good item "A" read before it.
  auto bad = D({{"FeatureName", S("X")}, {"FeatureItem", S("")}, {"FeatureValue", N(1)}, {"wNextOp", S("BOGUS")}});
  // A missing FeatureName is treated differently from a bad operator: items already read stay, but
  // reading of all conditions stops there. In the third group B and C survive, D is not reached,
  // and neither is the fourth group.
  auto noName = D({{"FeatureItem", S("")}, {"FeatureValue", N(1)}, {"wNextOp", S("")}});
  auto m = ruleSetMap({rule(ruleMap())});
  m["CONDITIONS"] = A({A({cond("A", "", 1, "IDENT_EQU"), bad}),           // group emptied
                       S("not a group"),                                  // left empty
                       A({cond("B", "", 1, "ident_grt"), cond("C", "", 2, ""), noName, cond("D", "", 3, "")}),
                       A({cond("E", "", 1, "")})});                       // reading ended before it
  auto t = load(D(m));
  // The group count is the length of the source array, not the number of usable groups, so the
  // indexes rules use do not shift.
  EXPECT_EQ(t->NumConditionGroup, 4);
  EXPECT_EQ(t->NumConditionItem[0], 0);
  EXPECT_FALSE(t->Condition[0][0]);
  EXPECT_EQ(t->NumConditionItem[1], 0);
  EXPECT_EQ(t->NumConditionItem[2], 2);
  EXPECT_EQ(t->Condition[2][0]->wNextOp, IDENT_GRT);
  EXPECT_STREQ(t->Condition[2][1]->FeatureName, "C");
  EXPECT_FALSE(t->Condition[2][2]);
  EXPECT_EQ(t->NumConditionItem[3], 0);
}

// The second entry has no "id" and is dropped; the third moves into its place, so id 7 is found at
// index 1. Rules name options by index, so they see the positions after the move.
TEST(CstTable, OptionsMoveUpOverDroppedEntries) {
  auto m = ruleSetMap({rule(ruleMap())});
  m["OPTION"] = A({D({{"instruction", S("O_OPE_HINT")}, {"id", N(5)}}), D({{"instruction", S("O_OPE_GOUT")}}),
                   D({{"instruction", S("o_ope_ermsg")}, {"id", N(7)}})});
  auto r = ruleMap();
  r["NumOpt"] = N(5);
  m["CST"] = A({rule(r)});
  auto t = load(D(m));
  // Still the source count, although only two entries are stored. Index 2 holds no loaded option.
  EXPECT_EQ(t->NumOption, 3);
  EXPECT_EQ(t->Option[0].id, 5);
  EXPECT_EQ(t->Option[1].instruction, O_OPE_ERMSG);
  EXPECT_EQ(t->Option[1].id, 7);
  // Clamped to the two entries stored.
  EXPECT_EQ(CstTableWalkRule(t.get(), 0)->NumOpt, 2);
}

// The count is cut to what remains after the start: with three options, lpOpt 2 and NumOpt 5 leave
// 3 - 2 = 1. A start of 3 or 9 keeps a pointer but a count of 0, while 10 and -1 give no pointer
// at all.
TEST(CstTable, NumOptStaysWithinTheStoredEntries) {
  struct Case {
    int64_t lpOpt, numOpt;
    int8_t expect;
    bool hasOptions;
  } cases[] = {{0, 5, 3, true}, {2, 5, 1, true}, {1, 2, 2, true}, {3, 1, 0, true},
               {9, 4, 0, true}, {10, 1, 0, false}, {-1, 1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("lpOpt " + std::to_string(c.lpOpt) + " NumOpt " + std::to_string(c.numOpt));
    auto m = ruleSetMap({});
    m["OPTION"] = A({D({{"instruction", S("O_OPE_HINT")}, {"id", N(1)}}), D({{"instruction", S("O_OPE_GOUT")}, {"id", N(2)}}),
                     D({{"instruction", S("O_OPE_ERMSG")}, {"id", N(3)}})});
    auto r = ruleMap();
    r["lpOpt"] = N(c.lpOpt);
    r["NumOpt"] = N(c.numOpt);
    m["CST"] = A({rule(r)});
    auto t = load(D(m));
    ASSERT_EQ(t->NumOption, 3);
    const _cstRecord* rec = CstTableWalkRule(t.get(), 0);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->NumOpt, c.expect);
    // A non-null pointer alone does not mean an option can be read; the count decides.
    EXPECT_EQ(rec->lpOpt != nullptr, c.hasOptions);
    // Whatever the count says, it never reaches past the table's option entries.
    if (rec->lpOpt && rec->NumOpt > 0) { EXPECT_LE(rec->lpOpt + rec->NumOpt, t->Option + t->NumOption); }
  }
}

TEST(CstTable, RuleFieldsAndDroppedRules) {
  auto wide = ruleMap(0, 0, 200);  // 8-bit: -56, no conditions
  auto noNumOpt = ruleMap();
  // The two missing keys have different effects: without "NumOpt" the rule is dropped, without
  // "lpOpt" it stays and merely has no options.
  noNumOpt.erase("NumOpt");
  auto noLpOpt = ruleMap();
  noLpOpt.erase("lpOpt");
  // Group 250 does not exist in the table. The rule is kept with null conditions.
  auto outside = ruleMap(250, 0);
  auto t = load(D(ruleSetMap({rule(wide), rule(noLpOpt), rule(outside), rule(noNumOpt), rule(ruleMap())})));
  // Dropped rules keep their slot and are counted here, so Record[3] is null and Record[4] is
  // still filled.
  EXPECT_EQ(t->NumRecord, 5);
  EXPECT_EQ(t->Record[0]->NumCondition, -56);
  EXPECT_EQ(t->Record[1]->lpOpt, nullptr);
  EXPECT_EQ(t->Record[1]->NumOpt, 0);
  EXPECT_EQ(t->Record[2]->conditions, nullptr);
  EXPECT_FALSE(t->Record[3]);
  EXPECT_TRUE(t->Record[4]);
  // The dropped rule ends the walk.
  EXPECT_EQ(walkLength(t.get()), 3);
}

TEST(CstTable, ClampsRules) {
  // All 250 elements refer to the same dictionary; 200 is the most rules a table takes.
  std::vector<Obj> rules(250, rule(ruleMap()));
  auto t = load(D(ruleSetMap(rules)));
  EXPECT_EQ(t->NumRecord, 200);
  EXPECT_EQ(walkLength(t.get()), 200);
}

TEST(CstTable, UICSTRulesForThisPlugin) {
  auto forAll = ruleMap(), forUs = ruleMap(), forOther = ruleMap(), none = ruleMap();
  // An empty "Plugin" applies to every plugin, and a name matches regardless of case. A rule
  // without the key, one for another plugin and an element that is no dictionary are skipped.
  forAll["Plugin"] = S("");
  forUs["Plugin"] = S("orbitapde");
  forOther["Plugin"] = S("OtherPDE");
  forUs["instruction"] = S("M_OPE_HINT");
  auto t = load(D(ruleSetMap({rule(forOther), rule(forAll), rule(none), rule(forUs), S("x")})), 0, "OrbitaPDE", true);
  // For UI rules the skipped ones leave no gap, unlike the dropped rules of
  // RuleFieldsAndDroppedRules: the fourth element of the source becomes Record[1].
  EXPECT_EQ(t->NumRecord, 2);
  EXPECT_EQ(t->Record[0]->instruction, M_OPE_VRCHG);
  EXPECT_EQ(t->Record[1]->instruction, M_OPE_HINT);
}

TEST(CstTable, MalformedRuleSetsFallBack) {
  auto noCST = ruleSetMap({});
  noCST.erase("CST");
  auto emptyConditions = ruleSetMap({rule(ruleMap())});
  emptyConditions["CONDITIONS"] = A({});
  // Four ways to be malformed: the wrong type, no "CST", empty "CONDITIONS" and an empty "CST".
  Obj cases[] = {S("not a dictionary"), D(noCST), D(emptyConditions), D(ruleSetMap({}))};
  for (auto& c : cases) {
    auto t = load(c, -50);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->NumRecord, 0);
    // Record[0] is filled in although NumRecord is 0, so code that looks at the first record
    // directly finds a neutral one, while the walk yields nothing.
    EXPECT_EQ(t->Record[0]->instruction, MAIN_OPERATOR_MIN);
    EXPECT_EQ(t->Record[0]->Object.wNextOp, IDENT_NONE);
    EXPECT_EQ(walkLength(t.get()), 0);
  }
}

// A value change to an item the menu lacks is refused at load, with a note, and the walk goes
// on to the rules after it. The sample PPD's ZTDuplex has three choices.
TEST(CstTable, ValueChangesOutsideTheMenuAreRefused) {
  ppd_file_t* ppd = ppdOpenFile((std::string(ZT_SOURCE_DIR) + "/driver/etc/cups/ppd/Orbita_71K_3.ppd").c_str());
  ASSERT_TRUE(ppd);
  // With IDENT_EVENT the value is an item number counted from 1, so 3 is the last valid one for
  // ZTDuplex and 4 is refused.
  auto setTo = [](int64_t item) {
    auto m = ruleMap();
    m["Object"] = cond("ZTDuplex", "", item, "IDENT_EVENT");
    return rule(m);
  };
  auto copy = ruleMap();
  copy["Object"] = cond("ZTDuplex", "Binding", 7, "IDENT_COPY");  // not an item number
  std::vector<CstLoadNote> notes;
  std::unique_ptr<_cstTable> t;
  EXPECT_EQ(CstTableCreateFromRuleSet(D(ruleSetMap({setTo(3), setTo(4), rule(copy), setTo(1)})).get(), nullptr, false,
                                      &t, &notes, ppd),
            0);
  // Closed before the table and notes are examined: neither may depend on the PPD once loading is
  // over.
  ppdClose(ppd);
  EXPECT_EQ(t->Record[0]->instruction, M_OPE_VRCHG);
  // A refused rule stays in its slot with instruction 0 rather than becoming null. That is why the
  // walk still covers all four.
  EXPECT_EQ(t->Record[1]->instruction, 0);
  EXPECT_EQ(t->Record[2]->instruction, M_OPE_VRCHG);
  EXPECT_EQ(walkLength(t.get()), 4);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].place, "CST[1]");
  EXPECT_NE(notes[0].text.find("outside the 3 items of ZTDuplex"), std::string::npos) << notes[0].text;
}

TEST(CstTable, NotesNameThePlace) {
  // The second rule has an instruction but none of its other keys. Losing it leaves the status at
  // 0; only the note, with its zero-based index, tells of it.
  auto m = ruleSetMap({rule(ruleMap()), rule({{"instruction", S("M_OPE_HINT")}})});
  std::vector<CstLoadNote> notes;
  std::unique_ptr<_cstTable> t;
  EXPECT_EQ(CstTableCreateFromRuleSet(D(m).get(), nullptr, false, &t, &notes), 0);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].place, "CST[1]");
}

TEST(CstTable, ItemArrays) {
  auto items = A({D({{"Conditions", A({D({{"Name", S("ZTInputSlot")}, {"Operation", S("IDENT_EQU")},
                                           {"Value", N(-1)}, {"STRING", S("Tray1")}}),
                                       D({{"Name", S("X")}, {"Operation", S("ident_equ")}}), S("stop")})},
                     {"Value", N(3)},
                     {"STRING", S("Tray 1")},
                     {"Conditions2nd", A({S("0"), S("IDENT_NONE"), N(1)})}}),
                  D({{"Value", N(9)}, {"Conditions2nd", A({S("7x")})}}), S("ends"), D({})});
  std::vector<CstItem> read;
  ASSERT_TRUE(CstItemsRead(items.get(), &read));
  ASSERT_EQ(read.size(), 4u);
  // The string "stop" still takes up an element, left empty, so the size matches the source array.
  ASSERT_EQ(read[0].conditions.size(), 3u);
  EXPECT_EQ(read[0].conditions[0].operation, IDENT_EQU);
  EXPECT_STREQ(read[0].conditions[0].string, "Tray1");
  EXPECT_EQ(read[0].conditions[1].operation, 0);  // exact case only
  EXPECT_EQ(read[0].conditions[1].value, 0);
  EXPECT_STREQ(read[0].conditions[2].name, "");
  EXPECT_EQ(read[0].value, 3);
  // The number 1 at the end is not text and adds no step.
  EXPECT_EQ(read[0].steps, (std::vector<int32_t>{0, IDENT_NONE}));
  // Without "Conditions" no results are read.
  EXPECT_EQ(read[1].value, 0);
  // Steps are read even without "Conditions"; only the results, such as the 9, are skipped.
  EXPECT_EQ(read[1].steps, (std::vector<int32_t>{7}));
  EXPECT_TRUE(read[3].conditions.empty() && read[3].steps.empty());
  EXPECT_FALSE(CstItemsRead(S("x").get(), &read));
}

// Runs against a session, which holds two tables side by side: the bool argument selects the UICST
// table when true and the CST table when false.
class CstContext : public zttest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    open("Orbita_71K_3");
  }
  // The tables belong to the session, so they are deleted while it is still open, before the base
  // class tears down.
  void TearDown() override {
    (void)PDECoreDeleteCSTHelpTableArgument(session());
    FrameTest::TearDown();
  }
  // A failed assertion here returns from this helper only; the calling test goes on.
  void writeRuleFile(const char* fixedPath, const Obj& root) {
    ASSERT_TRUE(cf::plist::writeFile(root_.file(fixedPath), root.get()));
  }
  static constexpr const char* kCST = "/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.CST.plist";
  static constexpr const char* kUICST = "/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.UICST.plist";
};

TEST_F(CstContext, SampleFilesLoad) {
  EXPECT_EQ(PDECoreCreateCSTHelpTableArgument(session(), false), 0);
  EXPECT_EQ(PDECoreCreateCSTHelpTableArgument(session(), true), 0);
  _cstTable* cst = PDECoreGetCSTHelpTablePtrArgument(session(), false);
  _cstTable* ui = PDECoreGetCSTHelpTablePtrArgument(session(), true);
  ASSERT_TRUE(cst && ui);
  EXPECT_NE(cst, ui);
  EXPECT_GT(walkLength(cst), 0);
  EXPECT_GT(walkLength(ui), 0);
  // Equality means that no CST rule in the sample file was dropped, since a dropped one would end
  // the walk early.
  EXPECT_EQ(walkLength(cst), cst->NumRecord);
}

TEST_F(CstContext, MissingFileOrKeyIsNoTable) {
  std::filesystem::remove(root_.file(kCST));
  EXPECT_EQ(PDECoreCreateCSTHelpTableArgument(session(), false), 0);
  EXPECT_EQ(PDECoreGetCSTHelpTablePtrArgument(session(), false), nullptr);
  // The file exists now, but has rules only under another plugin's key. Like a missing file, that
  // is success without a table, not a malformed set.
  writeRuleFile(kCST, D({{"OtherPDE", D(ruleSetMap({rule(ruleMap())}))}}));
  EXPECT_EQ(PDECoreCreateCSTHelpTableArgument(session(), false), 0);
  EXPECT_EQ(PDECoreGetCSTHelpTablePtrArgument(session(), false), nullptr);
}

TEST_F(CstContext, MalformedSetReleasesBothTables) {
  // The UI table is loaded first so that the failure of the other load has something to release.
  ASSERT_EQ(PDECoreCreateCSTHelpTableArgument(session(), true), 0);
  ASSERT_TRUE(PDECoreGetCSTHelpTablePtrArgument(session(), true));
  auto broken = ruleSetMap({});
  broken.erase("CST");
  writeRuleFile(kCST, D({{"OrbitaPDE", D(broken)}}));
  EXPECT_EQ(PDECoreCreateCSTHelpTableArgument(session(), false), -50);
  EXPECT_EQ(PDECoreGetCSTHelpTablePtrArgument(session(), true), nullptr);
  // Only the slot whose load failed gets the fall-back table; the UI slot stays empty until it is
  // loaded again.
  _cstTable* fallback = PDECoreGetCSTHelpTablePtrArgument(session(), false);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(walkLength(fallback), 0);
  EXPECT_EQ(PDECoreDeleteCSTHelpTableArgument(session()), 0);
  EXPECT_EQ(PDECoreGetCSTHelpTablePtrArgument(session(), false), nullptr);
}

// The same plugin test that filters UICST rules, called directly: case is ignored, an empty name
// fits, and a missing key or a non-dictionary does not.
TEST_F(CstContext, RuleDictionaryTest) {
  EXPECT_TRUE(bIsUsingCSTUIItemDict(D({{"Plugin", S("ORBITAPDE")}}).get(), session()));
  EXPECT_TRUE(bIsUsingCSTUIItemDict(D({{"Plugin", S("")}}).get(), session()));
  EXPECT_FALSE(bIsUsingCSTUIItemDict(D({{"Plugin", S("Other")}}).get(), session()));
  EXPECT_FALSE(bIsUsingCSTUIItemDict(D({}).get(), session()));
  EXPECT_FALSE(bIsUsingCSTUIItemDict(S("OrbitaPDE").get(), session()));
}

}  // namespace
