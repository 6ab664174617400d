// Deciding conditions and rules: step lists, where a current value comes from, the pass's ticket
// cache, conditional item arrays and limited matching, over the simulated host and sample PPD.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../core/frame_fixture.h"
#include "base/key_table.h"
#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "cf/plist.h"
#include "constraints/cst_condition.h"
#include "constraints/cst_table.h"
#include "controls/control_helpers.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "ppd/ppd_writers.h"
#include "printcore/cups_ppd.h"
#include "printcore/print_settings.h"
#include "store/ticket.h"
#include "ui/popup_button.h"

namespace {

// The record starts zeroed and each copy stops one byte short of its field, so the texts stay
// terminated even when they are cut.
_cstCondition cond(const char* name, const char* item, int32_t value, int32_t op) {
  _cstCondition c{};
  std::strncpy(c.FeatureName, name, sizeof c.FeatureName - 1);
  std::strncpy(c.FeatureItem, item, sizeof c.FeatureItem - 1);
  c.FeatureValue = value;
  c.wNextOp = op;
  return c;
}

// A number loads that condition's flag, an operator combines the two operands, and its result
// becomes the left operand of the next one. For {0, 1, IDENT_AND, 2, IDENT_OR} with flags 1, 0, 1:
// 1 and 0 gives 0, then 0 or 1 gives true. IDENT_PUSH sets the value so far aside and IDENT_POP
// brings it back, so in the bracketed case the saved 1 is joined by OR with the 0 from c1 and c2.
TEST(CstStepList, Expressions) {
  struct Case {
    const char* what;
    std::vector<uint8_t> flags;
    std::vector<int32_t> steps;
    bool result;
  } cases[] = {
      {"c0 and c1 or c2", {1, 0, 1}, {0, 1, IDENT_AND, 2, IDENT_OR, IDENT_NONE}, true},
      {"c0 and c1 or c2, c2 false", {1, 0, 0}, {0, 1, IDENT_AND, 2, IDENT_OR, IDENT_NONE}, false},
      {"(c1 and c2) or c0", {1, 0, 0}, {0, IDENT_PUSH, 1, 2, IDENT_AND, IDENT_POP, IDENT_OR, IDENT_NONE}, true},
      {"(c1 and c2) or c0, all but c0", {0, 1, 1}, {0, IDENT_PUSH, 1, 2, IDENT_AND, IDENT_POP, IDENT_OR, IDENT_NONE}, true},
      {"operands overwrite: c0 and c2", {1, 0, 1}, {0, 1, 2, IDENT_AND, IDENT_NONE}, true},
      {"not c0", {1}, {0, IDENT_NOT, IDENT_NONE}, false},
      {"not c0, c0 false", {0}, {0, IDENT_NOT, IDENT_NONE}, true},
      {"step 150 is false", {1, 1}, {0, 150, IDENT_NONE}, false},
      {"negative step is false", {1}, {-2, IDENT_NONE}, false},
      {"only the end: flag 0", {0}, {IDENT_NONE}, false},
      {"only the end: flag 0 set", {1}, {IDENT_NONE}, true},
      {"pop on an empty stack", {1, 0}, {0, IDENT_POP, IDENT_AND, IDENT_NONE}, false},
      {"steps without behaviour are ignored", {1}, {0, IDENT_EVENT, M_OPE_HINT, IDENT_NONE}, true},
  };
  for (const Case& c : cases) {
    // A row lists only the flags it needs and the rest are 0. Step 150 lies beyond these 100
    // entries, so it has to count as false and must not be used as an index.
    uint8_t flags[100] = {};
    std::copy(c.flags.begin(), c.flags.end(), flags);
    // A count of -1 leaves the end of the list to IDENT_NONE, which is why each row carries one.
    EXPECT_EQ(CstRunStepList(flags, c.steps.data(), -1), c.result) << c.what;
  }
  uint8_t flags[100] = {1};
  // No list at all is false even with flag 0 set, unlike a list holding only its end, which takes
  // its answer from flag 0.
  EXPECT_FALSE(CstRunStepList(flags, nullptr, -1));
  // 101 pushes: the stack keeps its first 100 and nothing overflows.
  std::vector<int32_t> deep(101, IDENT_PUSH);
  deep.push_back(IDENT_NONE);
  // No flag is loaded by the pushes, so the answer is that of a list with only its end: flag 0,
  // which is 1.
  EXPECT_TRUE(CstRunStepList(flags, deep.data(), -1));
  // At most 200 steps are read: a NOT at position 200 is never reached.
  std::vector<int32_t> many(200, 0);
  many.push_back(IDENT_NOT);
  // The count passed is 201, so it is the limit on steps and not the count that stops the run. If
  // the NOT ran, the result would turn false. The list has no end marker and relies on the limit.
  EXPECT_TRUE(CstRunStepList(flags, many.data(), static_cast<int32_t>(many.size())));
}

// Leaves the other fields zero, so the row has no followers. Called with an empty key and ID 0 it
// makes the end row of a key table.
KEYTABLE_UICST_PPD keyRow(const char* key, int32_t id) {
  KEYTABLE_UICST_PPD row{};
  std::strncpy(row.key, key, sizeof row.key - 1);
  row.controlID = id;
  return row;
}

// Runs single rules against an open sample queue. holds takes a condition built in memory and, on
// request, a pane; fileRule takes a rule from the session's rule file table and goes through the
// ticket cache in head_ and count_. The cache survives from one fileRule call to the next, and the
// tests depend on that.
class CstCondition : public zttest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    open("Orbita_71K_3");
    ASSERT_EQ(GetPPDReference(session(), &ppd_), 0);
  }
  // Runs before the base class tears down, because dropping the rule table needs the session. Both
  // releases also run after tests that built neither cache nor table, so their results are
  // ignored.
  void TearDown() override {
    (void)UpdateUIConstraintsFreeTicketCache(&head_, &count_);
    (void)PDECoreDeleteCSTHelpTableArgument(session());
    FrameTest::TearDown();
  }
  void setTicket(const char* key, const char* value) {
    (void)PDECustomSetJobTicketPPDDict(session(), cf::str(key).get(), cf::str(value).get());
  }
  // Writes to the host's print settings, a different place from setTicket. A null value takes the
  // setting away again.
  void setSetting(const char* key, cf::Ref<cf::Object> value) {
    PDECoreGetPrintSettingZTDictionary(session())->setValue(key, std::move(value));
  }
  // One compiled-in rule of one condition.
  bool holds(const _cstCondition& c, const CTbl* table = nullptr, const KEYTABLE_UICST_PPD* keys = nullptr,
             int32_t keyCount = 0) {
    // The record only points at the steps and at the caller's condition, so it is good for this
    // one call and must not be kept.
    int32_t steps[] = {0, IDENT_NONE};
    _cstRecord r{};
    r.instruction = M_OPE_HINT;
    r.NumCondition = 1;
    r.conditions = &c;
    r.lpCondition2nd = steps;
    return bMatchConditionArgument(table, &r, keys, keyCount, session());
  }
  // Rule i of the file table, with the fixture's cache.
  bool fileRule(int32_t i) {
    // Passes no control table and no keys, so a pane cannot supply the value. The rule is looked
    // up by index in the table that loadRules or the create call built, so one of them has to come
    // first.
    return bMatchConditionWithPlistArgument(nullptr, CstTableWalkRule(PDECoreGetCSTHelpTablePtrArgument(session(), false), i),
                                            nullptr, 0, &head_, &count_, session(), false);
  }
  // Wraps the rule set under the OrbitaPDE key, writes the file and only then builds the table
  // from it. The assertion at the end leaves this helper only; a test would go on and meet the
  // missing table in fileRule.
  void loadRules(const char* xmlRuleSet) {
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>OrbitaPDE</key>") +
                      xmlRuleSet + "</dict></plist>\n";
    root_.write("/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.CST.plist", xml);
    ASSERT_EQ(PDECoreCreateCSTHelpTableArgument(session(), false), 0);
  }

  ppd_file_t* ppd_ = nullptr;
  // Head and node count of the ticket cache. They belong together: the calls that fill or clear
  // the list take both by pointer and update them as a pair.
  _ticketCacheNode* head_ = nullptr;
  int32_t count_ = 0;
};

TEST_F(CstCondition, WhereTheCurrentValueComesFrom) {
  setTicket("ZTDuplex", "Double");
  // Present but empty, unlike ZTNowhere, which is in no source. Both count as empty, but by
  // different paths.
  setTicket("ZTEmptyKey", "");
  setSetting("ZTNumber", cf::Number::create(int64_t{3}));
  // A FeatureValue of -1 asks for the string form and a number of 0 or more for the numeric one.
  // In orderings the condition's number stands on the left: 2 with IDENT_GRT holds against the
  // default of 1 layout column because 2 > 1. IDENT_NEQU is not the opposite of IDENT_EQU, since
  // neither holds for a key found nowhere.
  struct Case {
    const char* what;
    _cstCondition c;
    bool holds;
  } cases[] = {
      {"ticket string equal", cond("ZTDuplex", "Double", -1, IDENT_EQU), true},
      {"ticket string is case-sensitive", cond("ZTDuplex", "double", -1, IDENT_EQU), false},
      {"ticket string differs", cond("ZTDuplex", "Single", -1, IDENT_NEQU), true},
      {"string ordering never holds", cond("ZTDuplex", "Double", -1, IDENT_GRTEQ), false},
      {"non-empty is not empty", cond("ZTDuplex", "", -1, IDENT_EMPTY), false},
      {"empty ticket string is empty", cond("ZTEmptyKey", "", -1, IDENT_EMPTY), true},
      {"found nowhere is empty", cond("ZTNowhere", "", -1, IDENT_EMPTY), true},
      {"found nowhere is not equal to anything", cond("ZTNowhere", "", -1, IDENT_NEQU), false},
      {"host integer compares against -1", cond("ZTNumber", "3", -1, IDENT_EQU), false},
      {"host integer: -1 less than 3", cond("ZTNumber", "", -1, IDENT_LST), true},
      {"host integer: operand 3", cond("ZTNumber", "", 3, IDENT_EQU), true},
      {"layout rows default to 1", cond("com.apple.print.PrintSettings.PMLayoutRows", "", 1, IDENT_EQU), true},
      {"layout columns default to 1", cond("com.apple.print.PrintSettings.PMLayoutColumns", "", 2, IDENT_GRT), true},
      {"PPD's current choice without a ticket value", cond("StapleSet", "False", -1, IDENT_EQU), true},
      {"numeric condition on a string key is absent", cond("ZTDuplex", "", 2, IDENT_EQU), false},
  };
  // The same answers inside an update pass, which reads each setting once.
  for (bool inPass : {false, true}) {
    // The optional opens the scope only in the second round and closes it when the round ends.
    // Several rows ask for the same key, so in that round later rows must give the right answer
    // from what earlier ones read.
    std::optional<CstReadScope> reads;
    if (inPass) reads.emplace(session());
    for (const Case& c : cases) EXPECT_EQ(holds(c.c), c.holds) << c.what << (inPass ? " (in a pass)" : "");
  }
}

// Asks the same conditions before and after a change while one scope stays open. The three keys
// cover three sources: a host setting, a ticket string and the PPD's current choice. A scope that
// kept its first reading would give the old answers.
TEST_F(CstCondition, APassReadsASettingAgainAfterItChanges) {
  CstReadScope reads(session());
  setSetting("ZTNumber", cf::Number::create(int64_t{3}));
  setTicket("ZTDuplex", "Double");
  EXPECT_TRUE(holds(cond("ZTNumber", "", 3, IDENT_EQU)));
  EXPECT_TRUE(holds(cond("ZTDuplex", "Double", -1, IDENT_EQU)));
  EXPECT_TRUE(holds(cond("StapleSet", "False", -1, IDENT_EQU)));

  setSetting("ZTNumber", cf::Number::create(int64_t{4}));
  setTicket("ZTDuplex", "Single");
  // Until now StapleSet had no ticket value and the PPD's choice False answered. The pass must
  // also forget that the ticket had nothing, or the new True would go unseen.
  setTicket("StapleSet", "True");
  EXPECT_FALSE(holds(cond("ZTNumber", "", 3, IDENT_EQU)));
  EXPECT_FALSE(holds(cond("ZTDuplex", "Double", -1, IDENT_EQU)));
  EXPECT_FALSE(holds(cond("StapleSet", "False", -1, IDENT_EQU)));

  setSetting("ZTNumber", nullptr);
  EXPECT_TRUE(holds(cond("ZTNumber", "", -1, IDENT_EMPTY)));
  {
    // A pass of another session reads that session's settings, and the outer pass goes on with
    // its own when it ends.
    std::string error;
    // Dialog, context and scope are declared in this order so that they go away in reverse: the
    // inner pass ends while its session still exists, and the context goes before the dialog whose
    // callback it holds.
    std::unique_ptr<host::Dialog> dialog = host::Dialog::open("Orbita_71K_3", error);
    ASSERT_TRUE(dialog) << error;
    auto other = std::make_unique<PluginContext>();
    // This session is wired by hand: the host's callback and the context pointer are set, and the
    // context is initialised before the first ticket access.
    other->ZTSession.object = dialog->callback();
    other->ZTSession.Context = &other->coreContext;
    PDECoreInitializeContext(&other->coreContext, cf::str("OrbitaPDE").get());
    (void)PDECustomSetJobTicketPPDDict(&other->ZTSession, cf::str("ZTDuplex").get(), cf::str("Double").get());
    CstReadScope inner(&other->ZTSession);
    int32_t steps[] = {0, IDENT_NONE};
    _cstCondition c = cond("ZTDuplex", "Double", -1, IDENT_EQU);
    _cstRecord r{};
    r.NumCondition = 1;
    r.conditions = &c;
    r.lpCondition2nd = steps;
    // One condition, two sessions: the other one holds Double and matches, while the fixture's
    // holds Single and does not, even though the inner scope is the one opened last.
    EXPECT_TRUE(bMatchConditionArgument(nullptr, &r, nullptr, 0, &other->ZTSession));
    EXPECT_FALSE(holds(c));
  }
  EXPECT_FALSE(holds(cond("ZTDuplex", "Double", -1, IDENT_EQU)));
  // Changes the ticket once more after the inner pass has ended, to show that the outer pass still
  // notices changes and has not merely kept its values.
  setTicket("ZTDuplex", "Double");
  EXPECT_TRUE(holds(cond("ZTDuplex", "Double", -1, IDENT_EQU)));
}

TEST_F(CstCondition, CompiledInRuleOnAKeyFoundNowhere) {
  // One IDENT_EMPTY condition and the step list {0, IDENT_NONE}, in a table with its end marker;
  // a string or a numeric operand, and a key table naming the key without a control.
  _cstCondition conditions[] = {cond("ZTNowhere", "", -1, IDENT_EMPTY), cond("ZTNowhere", "", 0, IDENT_EMPTY)};
  int32_t steps[] = {0, IDENT_NONE};
  // The row names control 7, but the calls below pass no control table, so it leads to no control
  // and must not change the answer.
  KEYTABLE_UICST_PPD keys[] = {keyRow("ZTNowhere", 7), keyRow("", 0)};
  for (const _cstCondition& c : conditions) {
    SCOPED_TRACE(c.FeatureValue);
    _cstRecord table[2]{};
    table[0].instruction = M_OPE_HINT;
    table[0].NumCondition = 1;
    table[0].conditions = &c;
    table[0].lpCondition2nd = steps;
    table[1].instruction = MAIN_OPERATOR_MIN;
    // The walk returns the rule at an index and gives null once it meets the end marker, so index
    // 1 is null although the array has a second record.
    const _cstRecord* r = CstSolidWalkRule(table, 0);
    ASSERT_EQ(r, &table[0]);
    EXPECT_EQ(CstSolidWalkRule(table, 1), nullptr);
    // For IDENT_EMPTY the operand does not matter: a key without any value is empty in the string
    // form with -1 and in the numeric form with 0.
    EXPECT_TRUE(bMatchConditionArgument(nullptr, r, nullptr, 0, session()));
    EXPECT_TRUE(bMatchConditionArgument(nullptr, r, keys, 1, session()));
  }
}

TEST_F(CstCondition, PaneControlGivesItsItemNumber) {
  cf::Ref<ui::View> pane = cf::make<ui::View>(ui::Rect{0, 0, 400, 300});
  cf::Ref<ui::PopUpButton> menu = ZTCreatePopUpButton({10, 10, 150, 22});
  pane->addSubview(menu.get());
  // The empty last definition ends the list and is included in the count passed to CTblCreate.
  std::vector<CTLDefinition> defs = {{1, menu.get(), kCtlKindPopupButton, cf::str("ZTDuplex")}, {}};
  CTbl* t = nullptr;
  CTblCreate(&t, defs.data(), static_cast<int16_t>(defs.size()), ppd_, nullptr, session());
  ASSERT_TRUE(t);
  zt::CTblPtr table(t);
  // Sets the controls from the PPD, so it has to run before item 2 is chosen or it would replace
  // that choice.
  CTblUISetByPPD(table.get(), nullptr, nullptr, session());
  PDEControlDataSetIntValue(PDEControlDataGetByID(table.get(), 1), 2, false);  // Double
  // Deliberately at odds with the menu: the ticket says Single, item 1, and the menu shows item 2.
  // The results below therefore tell which of the two was asked.
  setTicket("ZTDuplex", "Single");
  // A row for a control the pane lacks is passed over.
  std::vector<KEYTABLE_UICST_PPD> keys = {keyRow("ZTDuplex", 9), keyRow("ZTDuplex", 1), keyRow("", 0)};

  EXPECT_TRUE(holds(cond("ZTDuplex", "", 2, IDENT_EQU), table.get(), keys.data(), 2));
  EXPECT_FALSE(holds(cond("ZTDuplex", "", 1, IDENT_EQU), table.get(), keys.data(), 2));
  // The string form asks the ticket, not the menu.
  EXPECT_TRUE(holds(cond("ZTDuplex", "Single", -1, IDENT_EQU), table.get(), keys.data(), 2));
  // Starts at a value that is neither 0 nor 1, so the check for 1 proves that the call wrote the
  // flag.
  uint8_t flag = 7;
  // Holds because the condition's 3 stands on the left of the menu's item: 3 >= 2.
  _cstCondition c = cond("ZTDuplex", "", 3, IDENT_GRTEQ);
  EXPECT_TRUE(bMatchConditionArgument1st(table.get(), nullptr, keys.data(), 2, &c, &flag));
  EXPECT_EQ(flag, 1);
  // Beyond the key count the row is not seen.
  EXPECT_FALSE(bMatchConditionArgument1st(table.get(), nullptr, keys.data(), 1, &c, &flag));
}

TEST_F(CstCondition, FileRulesReadTheTicketOncePerPass) {
  // lpCondition and lpCondition2nd are indexes into the two shared arrays above the rules. Rule 0
  // tests ZTDuplex for Double, rule 1 tests MediaType for Labels, and rule 2 names the third
  // condition but has a NumCondition of -3. All three use step list 0, which reads flag 0 and
  // ends.
  loadRules(R"(<dict><key>CONDITIONS</key><array>
      <array><dict><key>FeatureName</key><string>ZTDuplex</string><key>FeatureItem</key><string>Double</string>
        <key>FeatureValue</key><integer>-1</integer><key>wNextOp</key><string>IDENT_EQU</string></dict></array>
      <array><dict><key>FeatureName</key><string>MediaType</string><key>FeatureItem</key><string>Labels</string>
        <key>FeatureValue</key><integer>-1</integer><key>wNextOp</key><string>IDENT_EQU</string></dict></array>
      <array><dict><key>FeatureName</key><string>ZTDuplex</string><key>FeatureItem</key><string></string>
        <key>FeatureValue</key><integer>-1</integer><key>wNextOp</key><string>IDENT_EQU</string></dict></array>
    </array>
    <key>CONDITIONS2ND</key><array><array><string>0</string><string>IDENT_NONE</string></array></array>
    <key>CST</key><array>
      <dict><key>Change</key><dict><key>FeatureName</key><string></string><key>FeatureItem</key><string></string>
        <key>FeatureValue</key><integer>0</integer><key>wNextOp</key><string></string></dict>
        <key>Object</key><dict><key>FeatureName</key><string></string><key>FeatureItem</key><string></string>
        <key>FeatureValue</key><integer>0</integer><key>wNextOp</key><string></string></dict>
        <key>instruction</key><string>M_OPE_HINT</string><key>iStepOfCondition2nd</key><integer>0</integer>
        <key>lpCondition</key><integer>0</integer><key>lpCondition2nd</key><integer>0</integer>
        <key>NumCondition</key><integer>1</integer><key>NumOpt</key><integer>0</integer></dict>
      <dict><key>Change</key><dict><key>FeatureName</key><string></string><key>FeatureItem</key><string></string>
        <key>FeatureValue</key><integer>0</integer><key>wNextOp</key><string></string></dict>
        <key>Object</key><dict><key>FeatureName</key><string></string><key>FeatureItem</key><string></string>
        <key>FeatureValue</key><integer>0</integer><key>wNextOp</key><string></string></dict>
        <key>instruction</key><string>M_OPE_HINT</string><key>iStepOfCondition2nd</key><integer>0</integer>
        <key>lpCondition</key><integer>1</integer><key>lpCondition2nd</key><integer>0</integer>
        <key>NumCondition</key><integer>1</integer><key>NumOpt</key><integer>0</integer></dict>
      <dict><key>Change</key><dict><key>FeatureName</key><string></string><key>FeatureItem</key><string></string>
        <key>FeatureValue</key><integer>0</integer><key>wNextOp</key><string></string></dict>
        <key>Object</key><dict><key>FeatureName</key><string></string><key>FeatureItem</key><string></string>
        <key>FeatureValue</key><integer>0</integer><key>wNextOp</key><string></string></dict>
        <key>instruction</key><string>M_OPE_HINT</string><key>iStepOfCondition2nd</key><integer>0</integer>
        <key>lpCondition</key><integer>2</integer><key>lpCondition2nd</key><integer>0</integer>
        <key>NumCondition</key><integer>-3</integer><key>NumOpt</key><integer>0</integer></dict>
    </array></dict>)");
  // Outside and inside an update pass: the pass's own reads never hide a change.
  for (bool inPass : {false, true}) {
  SCOPED_TRACE(inPass ? "in a pass" : "outside a pass");
  std::optional<CstReadScope> reads;
  if (inPass) reads.emplace(session());
  setTicket("ZTDuplex", "Double");
  setTicket("MediaType", "Labels");
  // These two calls fill the cache, one node per key, with Double and Labels. The ticket is
  // changed behind it afterwards, so the following answers show which key is served from the
  // cache.
  EXPECT_TRUE(fileRule(0));
  EXPECT_TRUE(fileRule(1));
  EXPECT_EQ(count_, 2);
  setTicket("ZTDuplex", "Single");
  setTicket("MediaType", "Plain");
  EXPECT_TRUE(fileRule(0));   // answered by the cache
  EXPECT_FALSE(fileRule(1));  // "MediaType" is read again
  EXPECT_EQ(count_, 2);       // and refreshes its node instead of adding one
  // Negative NumCondition: no conditions, so flag 0 stays 0.
  EXPECT_FALSE(fileRule(2));

  // Brings the cached values up to date with the ticket. Rule 0 now sees Single and fails, where
  // before the reload it still held on the cached Double.
  ASSERT_EQ(UpdateUIConstraintsReloadTicketCache(&head_, &count_, session()), 0);
  EXPECT_FALSE(fileRule(0));
  cf::String* cached = nullptr;
  vCheckTicketCache(&head_, count_, cf::str("ZTDuplex").get(), &cached);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->utf8(), "Single");
  EXPECT_EQ(head_->key->utf8(), "ZTDuplex");  // a hit moves to the front
  vCheckTicketCache(&head_, count_, cf::str("MediaType").get(), &cached);
  // MediaType has a node, yet the lookup gives null and overwrites the pointer left by the hit
  // before it, so a caller cannot mistake an old value for an answer.
  EXPECT_EQ(cached, nullptr);

  // Also needed for the second round: head_ and count_ belong to the fixture, and the count of 2
  // expected above holds only when the round starts with an empty list.
  EXPECT_EQ(UpdateUIConstraintsFreeTicketCache(&head_, &count_), 0);
  EXPECT_EQ(head_, nullptr);
  EXPECT_EQ(count_, 0);
  // A null head pointer here and a null count pointer in the next call are refused with an error
  // code; neither is dereferenced.
  EXPECT_EQ(UpdateUIConstraintsFreeTicketCache(nullptr, &count_), -50);
  EXPECT_EQ(UpdateUIConstraintsReloadTicketCache(&head_, nullptr, session()), -50);
  }
}

// The lookup has two outputs: the return value says that the cache has no node for the key, and v
// receives the cached string. Both are needed to tell a key not yet read from one that was read
// and had no value.
TEST(CstTicketCache, AKeyIsAbsentOnlyWithoutANode) {
  _ticketCacheNode* head = nullptr;
  int32_t count = 0;
  cf::String* v = nullptr;
  auto key = cf::str("ZTDuplex");
  EXPECT_TRUE(cst_detail::checkTicketCache(&head, count, key.get(), &v));
  // Records that the ticket was read and held nothing. The next lookup is therefore false with v
  // null, where a missing node gives true.
  ASSERT_EQ(vAddTicketCache(&head, &count, key.get(), nullptr), 0);  // a node without value
  EXPECT_FALSE(cst_detail::checkTicketCache(&head, count, key.get(), &v));
  EXPECT_EQ(v, nullptr);
  EXPECT_TRUE(cst_detail::checkTicketCache(&head, count, cf::str("ZTOther").get(), &v));
  ASSERT_EQ(vAddTicketCache(&head, &count, cf::str("MediaType").get(), cf::str("Plain").get()), 0);
  // Never answered from the cache, so never known to be absent either.
  EXPECT_FALSE(cst_detail::checkTicketCache(&head, count, cf::str("MediaType").get(), &v));
  EXPECT_EQ(count, 2);
  (void)UpdateUIConstraintsFreeTicketCache(&head, &count);
}

// Entries are tried in array order and the first whose conditions hold supplies text and value.
// With Tray2 set, the first fails on its value, the second on its lower-case operation and the
// third for want of a step list. The fourth is taken although its step list lacks IDENT_NONE, so
// the end of the array also ends the steps.
TEST_F(CstCondition, ItemArrays) {
  setTicket("ZTInputSlot", "Tray2");
  auto itemArray = cf::plist::parse(std::string_view(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
  <dict><key>Conditions</key><array><dict><key>Name</key><string>ZTInputSlot</string>
      <key>Operation</key><string>IDENT_EQU</string><key>Value</key><integer>-1</integer>
      <key>STRING</key><string>Tray1</string></dict></array>
    <key>Conditions2nd</key><array><string>0</string><string>IDENT_NONE</string></array>
    <key>Value</key><integer>1</integer><key>STRING</key><string>first</string></dict>
  <dict><key>Conditions</key><array><dict><key>Name</key><string>ZTInputSlot</string>
      <key>Operation</key><string>ident_equ</string><key>Value</key><integer>-1</integer>
      <key>STRING</key><string>Tray2</string></dict></array>
    <key>Conditions2nd</key><array><string>0</string></array>
    <key>Value</key><integer>2</integer><key>STRING</key><string>lower case never holds</string></dict>
  <dict><key>Conditions</key><array><dict><key>Name</key><string>ModelName</string>
      <key>Operation</key><string>IDENT_EQU</string><key>Value</key><integer>-1</integer>
      <key>STRING</key><string>Orbita 71K-3</string></dict></array>
    <key>Value</key><integer>3</integer><key>STRING</key><string>no step list never holds</string></dict>
  <dict><key>Conditions</key><array><dict><key>Name</key><string>ModelName</string>
      <key>Operation</key><string>IDENT_EQU</string><key>Value</key><integer>-1</integer>
      <key>STRING</key><string>Orbita 71K-3</string></dict></array>
    <key>Conditions2nd</key><array><string>0</string></array>
    <key>Value</key><integer>4</integer><key>STRING</key><string>model</string></dict>
</array></plist>)"));
  ASSERT_TRUE(itemArray);
  cf::Ref<cf::String> text;
  // A number found in none of the entries, so the check after the last call can tell an untouched
  // output from a written one.
  int32_t value = -9;
  EXPECT_EQ(MyCSTItemConditionsArrayGetTrayIndex(itemArray.get(), session(), &text, &value), 1);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->utf8(), "model");
  EXPECT_EQ(value, 4);

  setTicket("ZTInputSlot", "Tray1");
  // Now the first and the fourth entry both hold, and the value 1 shows that the earlier one wins.
  // The text output may be null when only the number is wanted.
  EXPECT_EQ(MyCSTItemConditionsArrayGetTrayIndex(itemArray.get(), session(), nullptr, &value), 1);
  EXPECT_EQ(value, 1);
  value = -9;
  // A string in place of the array gives 0, meaning nothing found, and leaves value at -9.
  EXPECT_EQ(MyCSTItemConditionsArrayGetTrayIndex(cf::str("x").get(), session(), &text, &value), 0);
  EXPECT_EQ(value, -9);
}

TEST_F(CstCondition, LimitedMatching) {
  // Uses the sample rule file as installed, since no rule set is written before it.
  ASSERT_EQ(PDECoreCreateCSTHelpTableArgument(session(), false), 0);
  auto k = [](const char* s) { return cf::str(s); };
  // The pairs below hold raw pointers, so the strings need named owners that outlive them;
  // temporaries would be gone after the statement.
  auto mediaType = k("MediaType"), labels = k("Labels"), duplex = k("ZTDuplex"), dbl = k("Double");
  auto pageSize = k("PageSize"), env10 = k("Env10"), plain = k("Plain");
  CSTLimitedPair labelsPair{mediaType.get(), labels.get(), nullptr};
  CSTLimitedPair doublePair{duplex.get(), dbl.get(), nullptr};
  CSTLimitedPair envPair{pageSize.get(), env10.get(), nullptr};
  CSTLimitedPair plainPair{mediaType.get(), plain.get(), nullptr};

  // The PPD's own constraint, and a rule of the sample file (labels grey out 2-sided).
  EXPECT_TRUE(bMatchLimitedConditionArgument(session(), &envPair, &doublePair, 1, 1, 1, MAIN_OPERATOR_MAX, false));
  // Only the sixth argument differs from the call above: 1 finds the PPD's own constraint between
  // Env10 and Double, while 2 asks the rule file, which has nothing on that pair.
  EXPECT_FALSE(bMatchLimitedConditionArgument(session(), &envPair, &doublePair, 1, 1, 2, MAIN_OPERATOR_MAX, false));
  EXPECT_TRUE(bMatchLimitedConditionArgument(session(), &labelsPair, &doublePair, 1, 1, 2, MAIN_OPERATOR_MAX, false));
  // The seventh argument narrows the search to one instruction. The rule on labels greys out an
  // item, so M_OPE_DPICO finds it and M_OPE_HINT does not; MAIN_OPERATOR_MAX sets no such limit.
  EXPECT_TRUE(bMatchLimitedConditionArgument(session(), &labelsPair, &doublePair, 1, 1, 2, M_OPE_DPICO, false));
  EXPECT_FALSE(bMatchLimitedConditionArgument(session(), &labelsPair, &doublePair, 1, 1, 2, M_OPE_HINT, false));
  EXPECT_FALSE(bMatchLimitedConditionArgument(session(), &plainPair, &doublePair, 1, 1, 0, MAIN_OPERATOR_MAX, false));
  EXPECT_FALSE(bMatchLimitedConditionArgument(session(), &labelsPair, &doublePair, 1, 1, 3, MAIN_OPERATOR_MAX, false));
  // The rule has three conditions: four pairs never match.
  CSTLimitedPair four[] = {labelsPair, labelsPair, labelsPair, labelsPair};
  EXPECT_FALSE(bMatchLimitedConditionArgument(session(), four, &doublePair, 4, 1, 2, MAIN_OPERATOR_MAX, false));
  // A pair with a key but no value gives no match.
  CSTLimitedPair missing{mediaType.get(), nullptr, nullptr};
  EXPECT_FALSE(bMatchLimitedConditionArgument(session(), &missing, &doublePair, 1, 1, 0, MAIN_OPERATOR_MAX, false));
}

// A condition with item text compares that text with the pair's value; without one its number is
// compared as text, so 5 equals the string "5". The key has to match first: for Pages the test
// fails before any value counts. A negative number without item text leaves nothing to compare, so
// even IDENT_NEQU is false. Orderings again put the condition's number on the left, as in 9 > 5.
TEST(CstLimitedCond, OneConditionAgainstOnePair) {
  auto key = cf::str("Copies"), five = cf::str("5"), word = cf::str("Five");
  CSTLimitedPair p{key.get(), five.get(), nullptr};
  CSTLimitedPair w{key.get(), word.get(), nullptr};
  struct Case {
    const char* what;
    _cstCondition c;
    const CSTLimitedPair* pair;
    bool holds;
  } cases[] = {
      {"value text equal", cond("Copies", "", 5, IDENT_EQU), &p, true},
      {"item text equal", cond("Copies", "Five", 0, IDENT_EQU), &w, true},
      {"item text differs", cond("Copies", "Five", 0, IDENT_NEQU), &p, true},
      {"other key", cond("Pages", "", 5, IDENT_EQU), &p, false},
      {"negative value without item", cond("Copies", "", -1, IDENT_NEQU), &p, false},
      {"ordering: 9 > 5", cond("Copies", "", 9, IDENT_GRT), &p, true},
      {"ordering: 5 <= 5", cond("Copies", "", 5, IDENT_LSTEQ2), &p, true},
      {"ordering: 3 >= 5", cond("Copies", "", 3, IDENT_GRTEQ), &p, false},
      {"empty test", cond("Copies", "", 5, IDENT_EMPTY), &p, false},
  };
  for (const Case& c : cases) EXPECT_EQ(bUIConstLimitedCond1(&c.c, c.pair), c.holds) << c.what;
}

TEST_F(CstCondition, PPDSelectionAndPaperName) {
  cf::Ref<cf::String> choice = cfCopyPpdSelection(session(), cf::str("ZTDuplex").get());
  ASSERT_TRUE(choice);
  // Compares with the choice marked in the PPD itself, not with a fixed keyword, so the test does
  // not depend on the sample's default.
  EXPECT_EQ(choice->utf8(), ppdFindMarkedChoice(ppd_, "ZTDuplex")->choice);
  EXPECT_FALSE(cfCopyPpdSelection(session(), cf::str("NoSuchOption").get()));
  // A name of 42 characters must give null like an unknown option.
  EXPECT_FALSE(cfCopyPpdSelection(session(), cf::str(std::string(42, 'K')).get()));
  // Without the preview's paper list there is no name.
  uint8_t owned = 9;
  EXPECT_FALSE(GetPaperNameByStandardTicketArgument(&owned, session()));
  // Started at 9, so the 0 shows that the flag is written even when no name is returned.
  EXPECT_EQ(owned, 0);
}

}  // namespace
