// The common window engine through a test owner, on real toolkit controls bound to the sample
// PPD of the simulated host: control events, constraint passes, loading and saving the ticket
// and the user preference store, summary lines and edit-field characters.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../core/frame_fixture.h"
#include "base/key_table.h"
#include "cf/array.h"
#include "cf/number.h"
#include "constraints/cst_table.h"
#include "constraints/ppd_constraints.h"
#include "controls/control_helpers.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "panel/bundle_helpers.h"
#include "panel/com_win.h"
#include "printcore/cups_ppd.h"
#include "printcore/print_settings.h"
#include "runtime/class_registry.h"
#include "store/preferences.h"
#include "store/ticket.h"
#include "sys/system.h"
#include "text/text_field.h"
#include "text/text_info.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/popup_button.h"
#include "ui/text_field.h"
#include "ui/window.h"

namespace {

// These IDs serve as record IDs in the control table, in the owner's hooks and in summary rows.
// Zero stays free because it stands for no control: it is the validation result when no field
// fails.
enum : int16_t { kDuplex = 1, kStaple = 2, kSave = 3, kBoxName = 4, kPassword = 5, kLabel = 6, kOff = 7 };

// A pane that records the hooks it hears and answers as a test sets it up.
class TestOwner : public zt::ZTComWinOwner {
 public:
  // Not owned. It must be set before the engine is initialized, because CMMakeCTLtable calls back
  // through it during that call.
  zt::ZTComWin* engine = nullptr;
  // Ends with an empty definition, since InitControls is given a pointer and no count.
  std::vector<CTLDefinition> defs;
  // Hook names in the order they were heard, with the control ID or store type appended where a
  // hook has one. Tests compare both the counts and the order.
  std::vector<std::string> calls;
  bool loadTicket = true, loadPreference = true;
  // Unset is an answer of its own and differs from false: with ppdRules unset the PPD rules still
  // run, with false they do not.
  std::optional<bool> saveTicket, savePreference, plistRules, ppdRules;
  // Reaches the engine only when savePreference holds an answer; otherwise CMIsSavePreference
  // leaves the flag untouched.
  bool clearFirstAnswer = true;
  int32_t saveID = 0;
  std::vector<int32_t> keepFromPreset;
  bool clearUpdate = false;
  // Runs inside the hook that comes once per constraint pass, so a test can disturb a control
  // between passes.
  std::function<void()> postPlist;
  // Not owned; the rows must outlive their use and end with a row whose label is null.
  const SummaryTableEntry* summaryRows = nullptr;

  // Compares whole strings, so a hook recorded with an ID is counted as "CMActEvent 1", not by its
  // bare name.
  int count(const std::string& hook) const { return static_cast<int>(std::count(calls.begin(), calls.end(), hook)); }

  // Hands the load straight to the engine without recording it. The engine then reports through
  // CMLoadValues, which is what the tests count.
  bool loadValues(pc::PrintSettings* s, int32_t type, bool preset) override {
    engine->loadValues(s, type, preset);
    return true;
  }
  bool saveValues(pc::PrintSettings* s, int32_t type) override {
    engine->saveValues(s, type);
    return true;
  }
  int32_t UIUpdate(bool cst) override {
    // Recorded only when the engine updates through its owner. A test that calls engine_->UIUpdate
    // directly leaves no "UIUpdate" entry.
    calls.push_back("UIUpdate");
    return engine->UIUpdate(true, cst);
  }
  bool CMMakeCTLtable() override {
    calls.push_back("CMMakeCTLtable");
    engine->InitControls(defs.data(), nullptr);
    return true;
  }
  bool CMInitialize(void*) override { return calls.push_back("CMInitialize"), true; }
  bool CMTerminate() override { return calls.push_back("CMTerminate"), true; }
  bool CMActEvent(ui::View*, int32_t id, bool* update) override {
    calls.push_back("CMActEvent " + std::to_string(id));
    // Clearing the flag keeps the event from being written to the ticket; leaving it alone lets
    // the write go ahead.
    if (clearUpdate) *update = false;
    return true;
  }
  bool CMPreUIUpdate() override { return calls.push_back("CMPreUIUpdate"), true; }
  std::optional<bool> CMIsPlistConstraint() override { return plistRules; }
  bool CMPostUpdateUIConstraintsPLISTArgument(CTbl*, const KEYTABLE_UICST_PPD*, int32_t, ZTSession*, HelpControlInfo*,
                                              bool) override {
    // One entry per constraint pass, which makes this the pass counter of the tests.
    calls.push_back("CMPostUpdate");
    if (postPlist) postPlist();
    return true;
  }
  std::optional<bool> CMIsPPDConstraint() override { return ppdRules; }
  bool CMUIUpdate(bool) override { return calls.push_back("CMUIUpdate"), true; }
  bool CMPostUIUpdate() override { return calls.push_back("CMPostUIUpdate"), true; }
  std::optional<const SummaryTableEntry*> CMSummaryTable() override {
    if (!summaryRows) return std::nullopt;
    return summaryRows;
  }
  bool CMSummary(const SummaryTableEntry* row, cf::MutableArray*, cf::MutableArray*, int32_t) override {
    calls.push_back("CMSummary " + std::to_string(row->controlID));
    return true;
  }
  std::optional<bool> CMIsSavePreference(bool* clearFirst) override {
    if (savePreference) *clearFirst = clearFirstAnswer;
    return savePreference;
  }
  std::optional<bool> CMIsCommomSaveJobTicket() override { return saveTicket; }
  bool CMSetSaveControlID(int32_t* save, int32_t* dontShow) override {
    *save = saveID;
    *dontShow = 0;
    return true;
  }
  bool CMSaveValues(pc::PrintSettings*, int32_t type) override {
    return calls.push_back("CMSaveValues " + std::to_string(type)), true;
  }
  bool CMIsLoadPreference(pc::PrintSettings*) override { return loadPreference; }
  bool CMIsLoadJobTicket(pc::PrintSettings*, bool) override { return loadTicket; }
  bool CMLoadValueIfPresetFromID(int32_t id, bool* ifLoad) override {
    // The hook can only take a control out of a preset load. For other IDs the flag stays as the
    // engine passed it in.
    if (std::count(keepFromPreset.begin(), keepFromPreset.end(), id)) *ifLoad = false;
    return true;
  }
  bool CMLoadValues(pc::PrintSettings*, int32_t type, bool) override {
    return calls.push_back("CMLoadValues " + std::to_string(type)), true;
  }
};

// SetUp opens the queue and builds the controls but no engine. A test first puts in place what
// initialization should find, such as ticket values or key rows, and then calls start().
class ComWin : public zttest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    open("Orbita_71K_3");
    ASSERT_EQ(GetPPDReference(session(), &ppd_), 0);
    ASSERT_TRUE(ppd_);
    pane_ = cf::make<ui::View>(ui::Rect{0, 0, 500, 400});
    duplex_ = add(ZTCreatePopUpButton({10, 10, 150, 22}));  // Single, Double, Booklet
    staple_ = checkBox();                                   // PPD Boolean
    save_ = checkBox();                                     // no PPD option
    boxName_ = add(ZTCreateEditText(false, {10, 100, 150, 22}));
    password_ = add(ZTCreateEditText(true, {10, 130, 150, 22}));
    label_ = add(ZTCreateStaticText({10, 160, 150, 22}));
    off_ = checkBox();
    // Save, label and off use keys of their own, while the duplex menu and the staple box are
    // bound to PPD options. The empty definition at the end closes the table, so further controls
    // have to go in before it.
    owner_.defs = {{kDuplex, duplex_, kCtlKindPopupButton, cf::str("ZTDuplex")},
                   {kStaple, staple_, kCtlKindCheckBox, cf::str("StapleSet")},
                   {kSave, save_, kCtlKindCheckBox, cf::str("ZTSaveSettings")},
                   {kBoxName, boxName_, kCtlKindEditText, cf::str("BoxName")},
                   {kPassword, password_, kCtlKindEditText, cf::str("SecurePrintPassword")},
                   {kLabel, label_, kCtlKindStaticText, cf::str("ZTLabel")},
                   {kOff, off_, kCtlKindCheckBox, cf::str("ZTNotShown")},
                   {}};
  }
  void TearDown() override {
    // Ended before the base class tears down the session that the engine points to. The check
    // covers tests that have ended and dropped their engine themselves.
    if (engine_) engine_->terminate();
    FrameTest::TearDown();
  }
  template <class T>
  T* add(cf::Ref<T> control) {
    pane_->addSubview(control.get());
    // A second reference, so the raw control pointers kept by the fixture stay valid until the
    // fixture goes.
    controls_.push_back(control);
    return control.get();
  }
  ui::Button* checkBox() {
    auto* b = add(cf::make<ui::Button>(ui::Rect{10, 40, 100, 18}, "Check"));
    b->setButtonType(ui::ButtonType::Switch);
    return b;
  }
  // Initialises the engine as a pane does, with the pane's PPD constraint rows.
  void start(std::vector<std::array<const char*, 4>> cst = {}) {
    // The rows are zero-filled here, and the copy below takes at most 40 of the 41 bytes, so a
    // longer text is cut but still ends with a zero.
    rows_.assign(cst.size(), {});
    for (size_t i = 0; i < cst.size(); ++i)
      for (int f = 0; f < 4; ++f) std::strncpy(rows_[i].f[f], cst[i][f], 40);
    // Holds plain pointers into keys_ and rows_, so neither vector may be resized while the engine
    // lives. An empty vector is passed as null with a count of zero.
    data_ = PluginData{ppd_, session(), bundle_.get(), keys_.empty() ? nullptr : keys_.data(),
                       static_cast<int32_t>(keys_.size()),
                       rows_.empty() ? nullptr : reinterpret_cast<char (*)[4][41]>(rows_.data()),
                       static_cast<int32_t>(rows_.size()), nullptr};
    engine_ = zt::ZTComWin::create();
    // The back pointer has to be there before initialize, which calls CMMakeCTLtable.
    owner_.engine = engine_.get();
    group_ = cf::str("Security");
    engine_->setObject(&owner_, group_.get());
    engine_->initialize(&data_, nullptr, true);
    // A fatal assertion in a helper leaves only the helper, which is why callers wrap start() in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(engine_->isAllSetting());
    // Drops the hooks heard during initialization, so that a test counts only what it causes
    // itself.
    owner_.calls.clear();
  }
  PDEControlData* record(int32_t id) { return PDEControlDataGetByID(engine_->mCTLtableRef, id); }
  pc::PrintSettings* ticketStore() { return dialog_->printSettings(); }
  std::string ticket(const char* key) {
    cf::String* value = nullptr;
    if (PDECustomGetJobTicketPPDDict(session(), cf::str(key).get(), &value) != 0 || !value) return "<none>";
    return value->utf8();
  }
  static std::string valueOf(pc::PrintSettings* store, const char* key) {
    cf::Object* v = ZTDictionaryGetValue(store, key);
    if (!v) return "<none>";
    if (auto* s = cf::dyn<cf::String>(v)) return s->utf8();
    // The angle brackets keep a stored boolean apart from the string "True", a difference the
    // saving tests depend on.
    if (auto* b = cf::dyn<cf::Boolean>(v)) return b->value() ? "<true>" : "<false>";
    return "<other>";
  }
  // The bundle's label texts.
  void useStrings() {
    // Has to follow start(), because the engine is given the new bundle too. The strings file is
    // written first and the bundle opened afterwards, so that it finds the texts.
    std::string dir = root_.path() + "/Orbita.plugin/Contents/Resources/en.lproj";
    std::ofstream(dir + "/Localizable.strings")
        << "\"DuplexLabel\" = \"Print Type\";\n\"BoxLabel\" = \"Box\";\n\"PwLabel\" = \"Password\";\n"
           "\"StapleLabel\" = \"Staple\";\n";
    bundle_ = rt::Bundle::open(root_.path() + "/Orbita.plugin");
    ASSERT_TRUE(bundle_);
    // The session and the engine each hold their own plain pointer to the bundle, so both are
    // moved over to the new one.
    session()->Bundle = bundle_.get();
    engine_->mPluginBundle = bundle_.get();
  }
  bool marked(const char* option, const char* choice) { return ppdIsMarked(ppd_, option, choice) != 0; }

  struct Row {
    // Must stay the only member: start() casts an array of Row to the char (*)[4][41] that
    // PluginData expects.
    char f[4][41];
  };
  ppd_file_t* ppd_ = nullptr;
  cf::Ref<ui::View> pane_;
  std::vector<cf::Ref<cf::Object>> controls_;
  ui::PopUpButton* duplex_ = nullptr;
  ui::Button *staple_ = nullptr, *save_ = nullptr, *off_ = nullptr;
  ui::TextField *boxName_ = nullptr, *password_ = nullptr, *label_ = nullptr;
  std::vector<Row> rows_;
  std::vector<KEYTABLE_UICST_PPD> keys_;
  PluginData data_{};
  cf::Ref<cf::String> group_;
  TestOwner owner_;
  // Declared last, so it is destroyed before the owner, the rows and the plugin data it points to.
  cf::Ref<zt::ZTComWin> engine_;
};

TEST_F(ComWin, InitialisationBuildsTheTableLoadsTheTicketAndHidesPlainSecretFields) {
  // Stored before start(), since initialization is what loads the ticket. Items count from 0 as
  // Single, Double, Booklet, so Booklet shows up as index 2.
  ZTDictionarySetValue(ticketStore(), "ZTDuplex", cf::str("Booklet").get());
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(duplex_->indexOfSelectedItem(), 2);  // loaded from the ticket
  EXPECT_TRUE(marked("ZTDuplex", "Booklet"));
  EXPECT_FALSE(password_->isHidden());  // a secure field may show a secret
  // The dialog dictionary of the group gave the edit fields their rules.
  ASSERT_TRUE(engine_->DialogDictOfPlist());
  EXPECT_TRUE(PDEControlDataTextInfo(record(kBoxName)));

  // A plain field bound to a secret key is hidden.
  TestOwner other;
  // The first argument asks for a plain field instead of a secure one; with the password key, that
  // combination is what gets it hidden.
  auto plain = ZTCreateEditText(false, {0, 0, 10, 10});
  other.defs = {{1, plain.get(), kCtlKindEditText, cf::str("SecurePrintPassword")}, {}};
  auto second = zt::ZTComWin::create();
  other.engine = second.get();
  second->setObject(&other, group_.get());
  second->initialize(&data_, nullptr, true);
  EXPECT_TRUE(plain->isHidden());
  // The order matters to an owner: its table is built before CMInitialize, and the ticket is
  // loaded and then saved, type 1 both times, after that.
  EXPECT_EQ(other.calls, (std::vector<std::string>{"CMMakeCTLtable", "CMInitialize", "CMLoadValues 1", "CMSaveValues 1"}));
  second->initialize(&data_, nullptr, true);  // only once
  EXPECT_EQ(other.count("CMMakeCTLtable"), 1);
  second->terminate();
  EXPECT_FALSE(second->isAllSetting());
  EXPECT_EQ(other.count("CMTerminate"), 1);
}

TEST_F(ComWin, ControlEventRunsTheHookThenWritesEveryControlWithPPDMarking) {
  ASSERT_NO_FATAL_FAILURE(start());
  duplex_->selectItemAtIndex(1);
  staple_->setState(1);
  bool update = false;
  owner_.clearUpdate = true;  // the hook keeps the ticket as it is
  // The menu and the box have already changed, but with the flag cleared by the hook none of it
  // may reach the ticket.
  engine_->actEvent(duplex_, &update);
  EXPECT_FALSE(update);
  EXPECT_EQ(ticket("ZTDuplex"), "<none>");  // the pane's keys left the ticket at initialisation
  owner_.clearUpdate = false;
  // update goes in as false and comes back true, so the engine raises it itself and the hook only
  // has the chance to lower it.
  engine_->actEvent(duplex_, &update);
  EXPECT_TRUE(update);
  EXPECT_EQ(owner_.count("CMActEvent 1"), 2);
  // The ticket gets the PPD's choice keyword, not the menu title; the box, bound to a PPD Boolean,
  // is written as "True".
  EXPECT_EQ(ticket("ZTDuplex"), "Double");
  EXPECT_EQ(ticket("StapleSet"), "True");
  EXPECT_TRUE(marked("ZTDuplex", "Double"));
  EXPECT_TRUE(marked("StapleSet", "True"));
}

TEST_F(ComWin, ConstraintPassesRepeatWhileThePPDPassMovesAControlAtMostSixTimes) {
  // Puts the rule in force: with Env10 as the paper, the Double choice of ZTDuplex is constrained.
  ZTDictionarySetValue(ticketStore(), "PageSize", cf::str("Env10").get());
  ASSERT_NO_FATAL_FAILURE(start({{"PageSize", "Env10", "ZTDuplex", "Double"}}));
  struct Case {
    const char* name;
    int64_t selected;
    bool putBack;  // the owner's hook keeps moving the menu back onto the constrained choice
    std::optional<bool> ppdRules;
    int passes;
  } cases[] = {
      {"not on the constrained choice: one pass", 0, false, {}, 1},
      {"moved off once: a second pass", 1, false, {}, 2},
      {"never settles: six passes", 1, true, {}, 6},
      {"owner turns PPD rules off", 1, true, false, 1},
  };
  // Starting on Double, the first pass moves the menu to Single and a second pass finds nothing
  // left to move, which makes two. When the hook selects Double again in every pass there is
  // something to move each time, and only the limit of six ends the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    owner_.calls.clear();
    owner_.ppdRules = c.ppdRules;
    duplex_->selectItemAtIndex(c.selected);
    // Selecting in code stands for an owner whose own rules contradict the PPD's.
    owner_.postPlist = c.putBack ? std::function<void()>([&] { duplex_->selectItemAtIndex(1); }) : nullptr;
    EXPECT_EQ(engine_->UIUpdate(true, true), 0);
    EXPECT_EQ(owner_.count("CMPostUpdate"), c.passes);
    EXPECT_EQ(owner_.calls.front(), "CMPreUIUpdate");
    EXPECT_EQ(owner_.calls.back(), "CMPostUIUpdate");
    // However many passes run, this hook is heard once per update.
    EXPECT_EQ(owner_.count("CMUIUpdate"), 1);
  }
  owner_.postPlist = nullptr;
  owner_.ppdRules.reset();
  duplex_->selectItemAtIndex(1);
  // With the second argument false the PPD rule still moves the menu from Double back to Single.
  engine_->UIUpdate(true, false);
  EXPECT_EQ(duplex_->indexOfSelectedItem(), 0);
  // Item numbers count from 1 here while menu indexes count from 0, so Double is index 1 but item
  // 2.
  EXPECT_FALSE(PDEControlDataItemIsEnabled(record(kDuplex), 2));
}

TEST_F(ComWin, PPDOptionChangeFindsTheControlWithoutRegardToCaseAndAppliesItsConstraints) {
  ASSERT_NO_FATAL_FAILURE(start({{"ZTDuplex", "Booklet", "StapleSet", "True"}}));
  // Switched on first, so the constraint has something to switch off.
  staple_->setState(1);
  engine_->PPDOptionKeyValueDidChange(cf::str("ztduplex").get(), cf::str("Booklet").get(), true);
  EXPECT_EQ(duplex_->indexOfSelectedItem(), 2);
  // The key was passed in lower case, but the value is found under the spelling used in the
  // control table.
  EXPECT_EQ(ticket("ZTDuplex"), "Booklet");
  EXPECT_EQ(staple_->state(), 0);  // the constrained check box went off
  EXPECT_EQ(owner_.count("CMPreUIUpdate"), 1);
  owner_.calls.clear();
  // Without a matching control the call ends before any hook, even CMPreUIUpdate.
  engine_->PPDOptionKeyValueDidChange(cf::str("NoSuchKey").get(), cf::str("X").get(), true);
  EXPECT_TRUE(owner_.calls.empty());
}

TEST_F(ComWin, SavingIntoTheTicket) {
  ASSERT_NO_FATAL_FAILURE(start());
  // Without the hook: the pane's keys leave the ticket and nothing is written back.
  duplex_->selectItemAtIndex(1);
  // Brings the menu's choice into the ticket, so that its absence after the save shows a removal.
  engine_->UpdateTicketALL();
  // A leftover from earlier; it has to go even though the field itself was never edited.
  ZTDictionarySetValue(ticketStore(), "BoxName", cf::str("old").get());
  engine_->saveValues(ticketStore(), 1);
  EXPECT_EQ(valueOf(ticketStore(), "ZTDuplex"), "<none>");
  EXPECT_EQ(valueOf(ticketStore(), "BoxName"), "<none>");
  EXPECT_EQ(owner_.count("CMSaveValues 1"), 1);

  // With it: a marked PPD choice wins over the control; a boolean stays out of the ticket;
  // an edit field's text goes only into its record.
  owner_.saveTicket = true;
  // The menu says Booklet while the PPD mark says Double, so the stored value tells which of the
  // two was used.
  duplex_->selectItemAtIndex(2);
  ppdMarkOption(ppd_, "ZTDuplex", "Double");
  save_->setState(1);
  boxName_->setStringValue(cf::str("Box7").get());
  engine_->saveValues(ticketStore(), 1);
  EXPECT_EQ(valueOf(ticketStore(), "ZTDuplex"), "Double");
  EXPECT_EQ(valueOf(ticketStore(), "ZTSaveSettings"), "<none>");
  EXPECT_EQ(valueOf(ticketStore(), "BoxName"), "<none>");
  EXPECT_EQ(PDEControlDataGetEditTextString(record(kBoxName))->utf8(), "Box7");
}

TEST_F(ComWin, SavingIntoTheUserPreferenceStore) {
  ASSERT_NO_FATAL_FAILURE(start());
  auto prefs = pc::PrintSettings::create();
  // Not saving and the save box unchecked: only that box's key, "False".
  owner_.saveID = kSave;
  // A stale entry; the count of 1 below proves that it was cleared along with the rest.
  ZTDictionarySetValue(prefs.get(), "ZTDuplex", cf::str("Booklet").get());
  engine_->saveValues(prefs.get(), 2);
  EXPECT_EQ(prefs->count(), 1);
  // Written as a string in this branch, whereas a full save further down stores the same box as a
  // boolean.
  EXPECT_EQ(valueOf(prefs.get(), "ZTSaveSettings"), "False");
  EXPECT_EQ(owner_.count("CMSaveValues 2"), 0);

  // Saving: a check box without a PPD option is stored as a boolean; a record hidden, disabled
  // and off from the start is skipped.
  owner_.savePreference = true;
  save_->setState(1);
  // The skip covers a record that is disabled, hidden and marked as off from the start, so all
  // three are set here.
  PDEControlDataSetEnabled(record(kOff), false);
  PDEControlDataSetHidden(record(kOff), true);
  record(kOff)->initEnable = 0;
  engine_->saveValues(prefs.get(), 2);
  EXPECT_EQ(valueOf(prefs.get(), "ZTSaveSettings"), "<true>");
  // The menu was never touched and still stands on its first item, whose keyword replaces the old
  // state of the store.
  EXPECT_EQ(valueOf(prefs.get(), "ZTDuplex"), "Single");
  EXPECT_EQ(valueOf(prefs.get(), "ZTNotShown"), "<none>");
  EXPECT_EQ(owner_.count("CMSaveValues 2"), 1);

  // The hook may keep other keys in the store.
  owner_.clearFirstAnswer = false;
  ZTDictionarySetValue(prefs.get(), "ZTNotShown", cf::str("keep").get());
  // The record for ZTNotShown is still skipped, so the planted text survives only because the
  // store is no longer cleared before saving.
  engine_->saveValues(prefs.get(), 2);
  EXPECT_EQ(valueOf(prefs.get(), "ZTNotShown"), "keep");
}

TEST_F(ComWin, LoadingResetsMissingTicketKeysButLeavesMissingPreferenceKeys) {
  ASSERT_NO_FATAL_FAILURE(start());
  duplex_->selectItemAtIndex(2);
  auto prefs = pc::PrintSettings::create();
  // The store is empty, and for a preference load that means no change: the menu stays on Booklet.
  engine_->loadValues(prefs.get(), 2, false);
  EXPECT_EQ(duplex_->indexOfSelectedItem(), 2);
  EXPECT_EQ(owner_.count("CMLoadValues 2"), 1);

  ZTDictionaryRemoveValue(ticketStore(), "ZTDuplex");
  // The same missing key in the ticket sends the menu back to the PPD default. Type 1 is the
  // ticket and type 2 the preference store.
  engine_->loadValues(ticketStore(), 1, false);
  EXPECT_EQ(duplex_->indexOfSelectedItem(), 0);  // the PPD default, Single

  // Stored values: a string is a choice, a boolean a state; other kinds are skipped.
  ZTDictionarySetValue(prefs.get(), "ZTDuplex", cf::str("Double").get());
  ZTDictionarySetValue(prefs.get(), "ZTSaveSettings", cf::Boolean::trueValue());
  // A number is neither of the two accepted kinds, so the staple box has to stay off although the
  // value is 1.
  ZTDictionarySetValue(prefs.get(), "StapleSet", cf::Number::create(int64_t{1}).get());
  engine_->loadValues(prefs.get(), 2, false);
  EXPECT_EQ(duplex_->indexOfSelectedItem(), 1);
  EXPECT_EQ(ticket("ZTDuplex"), "Double");
  EXPECT_EQ(save_->state(), 1);
  EXPECT_EQ(staple_->state(), 0);

  // An owner that refuses the load keeps the ticket's values.
  owner_.loadTicket = false;
  // The ticket now says Booklet, index 2, so a menu still on Double, index 1, shows that the load
  // did not happen.
  ZTDictionarySetValue(ticketStore(), "ZTDuplex", cf::str("Booklet").get());
  engine_->loadValues(ticketStore(), 1, false);
  EXPECT_EQ(duplex_->indexOfSelectedItem(), 1);
}

TEST_F(ComWin, ASaveBoxRefusedPreferenceLoadStillRestoresTheBox) {
  ASSERT_NO_FATAL_FAILURE(start());
  owner_.saveID = kSave;
  owner_.loadPreference = false;
  auto prefs = pc::PrintSettings::create();
  save_->setState(1);
  // savePreference is unset, so this is no full save; just the save box's state goes into the
  // store.
  engine_->saveValues(prefs.get(), 2);  // writes "True"
  ASSERT_EQ(valueOf(prefs.get(), "ZTSaveSettings"), "True");
  // Added after the save as bait: it must not reach the menu when the owner refuses the load.
  ZTDictionarySetValue(prefs.get(), "ZTDuplex", cf::str("Booklet").get());
  save_->setState(0);
  engine_->loadValues(prefs.get(), 2, false);
  EXPECT_EQ(save_->state(), 1);
  EXPECT_EQ(ticket("ZTSaveSettings"), "True");
  EXPECT_EQ(duplex_->indexOfSelectedItem(), 0);  // nothing else is loaded
  // The box is restored from a boolean as well as from the string form written above.
  ZTDictionarySetValue(prefs.get(), "ZTSaveSettings", cf::Boolean::falseValue());
  engine_->loadValues(prefs.get(), 2, false);
  EXPECT_EQ(save_->state(), 0);
}

TEST_F(ComWin, PresetsKeepOrResetTheControlsTheOwnerKeepsOut) {
  ASSERT_NO_FATAL_FAILURE(start());
  owner_.keepFromPreset = {kDuplex};
  struct Case {
    const char* name;
    bool ownPreset;
    int64_t expect;
  } cases[] = {{"another program's preset: default", false, 0}, {"this system's preset: kept", true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto preset = pc::PrintSettings::create();
    ZTDictionarySetValue(preset.get(), "ZTDuplex", cf::str("Double").get());
    ZTDictionarySetValue(preset.get(), "StapleSet", cf::str("True").get());
    // This key in the preset is what marks it as the system's own, and it alone makes the
    // difference between the two cases.
    if (c.ownPreset) ZTDictionarySetValue(preset.get(), "IsPresetCustom", cf::str("True").get());
    // Starts on Booklet while the preset holds Double, so the three outcomes are told apart: 0 is
    // the default, 1 would be loaded and 2 is kept.
    duplex_->selectItemAtIndex(2);
    staple_->setState(0);
    engine_->loadValues(preset.get(), 1, true);
    EXPECT_EQ(duplex_->indexOfSelectedItem(), c.expect);
    EXPECT_EQ(staple_->state(), 1);  // not kept out: loaded
  }
}

TEST_F(ComWin, SummaryLines) {
  ASSERT_NO_FATAL_FAILURE(start());
  useStrings();
  // Marks the control as off from the start, which must drop its summary row together with the
  // hook call.
  record(kOff)->initEnable = 0;
  // A 1 in the third column asks for the CMSummary hook. Seven rows lead to four lines: the row of
  // the control that is off, the unknown ID 99 and the row with ID 0 add none. The last row ends
  // the table.
  const SummaryTableEntry rows[] = {{kDuplex, "DuplexLabel", 0}, {kOff, "OffLabel", 1},   {kBoxName, "BoxLabel", 0},
                                    {kPassword, "PwLabel", 0},   {99, "Missing", 0},      {0, "Extra", 1},
                                    {kStaple, "StapleLabel", 1}, {0, nullptr, 0}};
  owner_.summaryRows = rows;
  duplex_->selectItemAtIndex(1);
  engine_->UpdateTicketALL();
  // The summary takes field texts from the records, not from the controls, so they are set there.
  // The empty one is shown as "---" and the password is masked.
  PDEControlDataSetEditTextString(record(kBoxName), cf::str("").get());
  PDEControlDataSetEditTextString(record(kPassword), cf::str("1234").get());
  ZTDictionarySetValue(ticketStore(), "StapleSet", cf::str("True").get());
  auto titles = cf::MutableArray::create();
  auto values = cf::MutableArray::create();
  engine_->summary(titles.get(), values.get(), 1);
  std::vector<std::string> t, v;
  for (int64_t i = 0; i < titles->count(); ++i) t.push_back(cf::dyn<cf::String>(titles->at(i))->utf8());
  for (int64_t i = 0; i < values->count(); ++i) v.push_back(cf::dyn<cf::String>(values->at(i))->utf8());
  EXPECT_EQ(t, (std::vector<std::string>{"    Print Type", "    Box", "    Password", "    Staple"}));
  // The menu's line shows the choice's readable text from the PPD, "2-Sided", although the ticket
  // stores Double.
  EXPECT_EQ(v, (std::vector<std::string>{"2-Sided", "---", "****", "On"}));
  // The row disabled from the start has no hook call; the valid zero row and the staple row do.
  EXPECT_EQ(owner_.calls, (std::vector<std::string>{"CMSummary 0", "CMSummary 2"}));
}

TEST_F(ComWin, EditFieldValidCharacters) {
  auto validOf = [&](int16_t type, std::u16string permitted, std::u16string forbidden) {
    TextInfo info{};
    info.textType = type;
    // info points straight into the two strings. They are the lambda's own copies and last until
    // it returns, and the field made below goes no later than that.
    info.permittedCount = permitted.size();
    info.permittedArray = permitted.empty() ? nullptr : reinterpret_cast<UniChar*>(permitted.data());
    info.forbiddenCount = forbidden.size();
    info.forbiddenArray = forbidden.empty() ? nullptr : reinterpret_cast<UniChar*>(forbidden.data());
    auto f = cf::make<zt::ZTTextField>(ui::Rect{0, 0, 100, 20});
    zt::ZTComWin::SetEditTextAttribute(f.get(), &info, nullptr);
    std::string accepted;
    // Tries sixteen characters one by one and keeps those the field does not refuse. A field
    // without a set refuses nothing, so the whole probe comes back.
    for (char c : std::string("0123456789-_`aZ "))
      if (!f->mInvalidChars || !f->mInvalidChars->refuses(static_cast<UTF32Char>(c))) accepted += c;
    bool roman = f->textFieldCell()->allowedInputSourceLocales() ==
                 std::vector<std::string>{ui::kAllRomanInputSources};
    return std::make_pair(accepted, roman);
  };
  // Traced for type 2: the class gives the ten digits, a permitted hyphen is added to them, and a
  // forbidden 5 is taken away. When 5 is in both lists, the permission wins.
  struct Case {
    const char* name;
    int16_t type;
    std::u16string permitted, forbidden;
    std::string accepted;
    bool roman;
  } cases[] = {
      {"default: no restriction", 0, u"", u"", "0123456789-_`aZ ", false},
      {"digits with a permitted hyphen", 2, u"-", u"", "0123456789-", true},
      {"digits but a forbidden five", 2, u"", u"5", "012346789", true},
      {"in both lists: accepted", 2, u"5", u"5", "0123456789", true},
      {"class 6 takes the grave accent, not the underscore", 6, u"", u"", "0123456789`aZ", true},
      {"page-number type: input sources only", 12, u"", u"", "0123456789-_`aZ ", true},
      {"type above 13: permitted only", 20, u"a", u"", "a", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [accepted, roman] = validOf(c.type, c.permitted, c.forbidden);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(roman, c.roman);
  }
  // A toolkit field that cannot take a set is left alone.
  auto plain = cf::make<ui::TextField>(ui::Rect{0, 0, 100, 20});
  TextInfo digits{};
  digits.textType = 2;
  // Type 2 would restrict a field of the project's own class to digits; on this one even the input
  // sources stay as they were.
  zt::ZTComWin::SetEditTextAttribute(plain.get(), &digits, nullptr);
  EXPECT_TRUE(plain->textFieldCell()->allowedInputSourceLocales().empty());
}

TEST_F(ComWin, SecretsAndResources) {
  ASSERT_NO_FATAL_FAILURE(start());
  auto key = cf::str("SecurePrintPassword");
  cf::Ref<cf::String> stored = engine_->Encode(key.get(), cf::str("1234").get());
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->utf8(), "1234");
  EXPECT_EQ(engine_->Decode(key.get(), stored.get())->utf8(), "1234");
  // Text that is not in the stored form comes back unchanged instead of being lost.
  EXPECT_EQ(engine_->Decode(key.get(), cf::str("not hex").get())->utf8(), "not hex");
  // A cleared secret: its stored form (one padding block under AES) loads as empty.
  cf::Ref<cf::String> cleared = engine_->Encode(key.get(), cf::str("").get());
  ASSERT_TRUE(cleared);
  // An AES block has 16 bytes and each is written as two hex digits, which gives 32.
  EXPECT_EQ(cleared->utf8().size(), 32u);
  EXPECT_EQ(engine_->Decode(key.get(), cleared.get())->utf8(), "");
  // A text missing from the tables falls back to its own key.
  EXPECT_EQ(engine_->LocalizedString(cf::str("NoSuchString").get())->utf8(), "NoSuchString");
  auto* registry = &rt::Registry::shared();
  zt::frame::registerClasses(*registry);
  // Creates the engine by its registered name, without naming the constructor, so a lost
  // registration shows up here.
  EXPECT_TRUE(registry->instantiateAs<zt::ZTComWin>(rt::frameworkClassName("ZTComWin")));
}

TEST_F(ComWin, ReloadReadsBothStoresWithoutWritingThePreferenceFile) {
  ASSERT_NO_FATAL_FAILURE(start());
  owner_.savePreference = true;
  auto prefs = CreateUserPlistZTDictionaryArgument(session());
  ZTDictionarySetValue(prefs.get(), "ZTDuplex", cf::str("Booklet").get());
  ASSERT_TRUE(WriteUserPlistZTDictionaryArgument(session(), prefs.get()));
  // A different value from the one in the preference file, so the menu reveals which store was
  // loaded last.
  ZTDictionarySetValue(ticketStore(), "ZTDuplex", cf::str("Double").get());
  engine_->ReLoadJobTicketAndPreferences();
  EXPECT_EQ(duplex_->indexOfSelectedItem(), 2);  // the preference file loads last
  EXPECT_EQ(owner_.count("UIUpdate"), 1);
  EXPECT_EQ(owner_.count("CMSaveValues 1"), 1);
  // The save pass does run for the preference store, which makes the check of the file below
  // meaningful.
  EXPECT_EQ(owner_.count("CMSaveValues 2"), 1);
  // The saved store went nowhere: the file holds only what it held.
  auto file = CreateUserPlistZTDictionaryArgument(session());
  EXPECT_EQ(valueOf(file.get(), "ZTDuplex"), "Booklet");
  // savePreference is on, so a store written back to disk would bring in further keys of the pane
  // besides the one put there.
  EXPECT_EQ(valueOf(file.get(), "StapleSet"), "<none>");
}

TEST_F(ComWin, ChoosingAGreyedOutItemOrControlShowsWhyInTheHintArea) {
  enum : int16_t { kHintIcon = 20, kHintText = 21 };
  auto* icon = add(cf::make<ui::ImageView>(ui::Rect{10, 200, 16, 16}));
  auto* text = add(ZTCreateStaticText({30, 200, 300, 20}));
  // Goes in before the closing empty definition, as anything after it would not be seen. The two
  // hint controls have no key because they stand for no setting.
  owner_.defs.insert(owner_.defs.end() - 1, {{kHintIcon, icon, kCtlKindIcon, nullptr}, {kHintText, text, kCtlKindStaticText, nullptr}});
  // The sample driver's rule file greys out stapling without a finisher; the PPD row greys out
  // two-sided printing on envelopes.
  keys_ = {{"StapleSet", kStaple, nullptr}, {"ZTDuplex", kDuplex, nullptr}};
  ZTDictionarySetValue(ticketStore(), "PageSize", cf::str("Env10").get());
  // The help table is built from the rule file before the engine starts, and deleted at the end of
  // the test.
  ASSERT_EQ(PDECoreCreateCSTHelpTableArgument(session(), false), 0);
  ASSERT_NO_FATAL_FAILURE(start({{"PageSize", "Env10", "ZTDuplex", "Double"}}));
  // The records exist only once start() has built the table, so the hint area cannot be named
  // earlier.
  engine_->mHintInfo.helpIcon = record(kHintIcon);
  engine_->mHintInfo.helpStatic = record(kHintText);
  engine_->UIUpdate(true, true);
  ASSERT_FALSE(staple_->isEnabled());
  ASSERT_FALSE(duplex_->itemAtIndex(1)->isEnabled());
  ASSERT_TRUE(text->isHidden());

  std::string error;
  auto window = cf::make<ui::Window>(ui::Rect{0, 0, 500, 400}, ui::kTitledWindowMask);
  window->setContentView(pane_.get());
  window->makeKeyAndOrderFront();
  struct Case {
    const char* name;
    const char* action;
    std::string hint;
  } cases[] = {
      {"an enabled item is chosen: no hint", "choose Duplex 2", ""},
      {"a disabled menu item", "choose Duplex 1", "Not available with Paper Size: Envelope #10."},
      // The rule has no hint text of its own.
      {"a disabled check box", "toggle Staple", "Not available with the current settings."},
  };
  // The script finds its targets by these identifiers.
  duplex_->setIdentifier("Duplex");
  staple_->setIdentifier("Staple");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_->UIUpdate(true, true);  // hides the hint again
    // Taken after the update, since that may itself move a control; the comparison below is then
    // about the click alone.
    int64_t selected = duplex_->indexOfSelectedItem();
    int64_t staple = staple_->state();
    ASSERT_TRUE(script().enqueue(c.action, &error)) << error;
    EXPECT_TRUE(ui::Application::shared().runScript());
    EXPECT_TRUE(ui::Application::shared().failures().empty());
    if (c.hint.empty()) {
      // Choosing an enabled item must leave the hint area hidden, so there is no text to compare.
      EXPECT_TRUE(text->isHidden());
      continue;
    }
    EXPECT_FALSE(text->isHidden());
    EXPECT_FALSE(icon->isHidden());
    EXPECT_EQ(text->stringValue()->utf8(), c.hint);
    EXPECT_EQ(duplex_->indexOfSelectedItem(), selected);  // nothing changed
    EXPECT_EQ(staple_->state(), staple);
  }
  // The sentences come from the bundle's copy of the framework's table.
  std::ofstream(root_.path() + "/Orbita.plugin/Contents/Resources/en.lproj/Core.strings")
      << "\"ConstraintPPDReason\" = \"%2$@ (%1$@) is set.\";\n";
  // The second argument is the choice and the first the option, so the replaced sentence reads
  // "Envelope #10 (Paper Size) is set." The bundle is opened again to pick up the new table, and
  // the session is pointed at it.
  bundle_ = rt::Bundle::open(root_.path() + "/Orbita.plugin");
  ASSERT_TRUE(bundle_);
  session()->Bundle = bundle_.get();
  engine_->UIUpdate(true, true);
  ASSERT_TRUE(script().enqueue("choose Duplex 1", &error)) << error;
  EXPECT_TRUE(ui::Application::shared().runScript());
  EXPECT_EQ(text->stringValue()->utf8(), "Envelope #10 (Paper Size) is set.");
  // A disabled control of no engine's table is left alone.
  auto stray = cf::make<ui::Button>(ui::Rect{0, 0, 10, 10});
  stray->setEnabled(false);
  engine_->UIUpdate(true, true);
  // The button is disabled but belongs to no control table, so there is no record from which a
  // reason could be taken.
  stray->performClick();
  EXPECT_TRUE(text->isHidden());
  window->close();
  PDECoreDeleteCSTHelpTableArgument(session());
}

}  // namespace

// The optional bundle helpers: text fields by their ticket keys (secret keys encrypted), check
// boxes without a PPD option, and the text check a bundle can refuse printing or saving with.
TEST_F(ComWin, BundleHelpersStoreTextFieldsAndTicketOnlyCheckBoxes) {
  start();
  pc::PrintSettings* store = ticketStore();
  boxName_->setStringValue(cf::str("Box7").get());
  password_->setStringValue(cf::str("1234").get());
  // Returns how many fields were stored, here the box name and the password.
  EXPECT_EQ(zt::SpSaveTextFields(engine_.get(), store), 2);
  // Plain hex of the bytes of "Box7": 42, 6F, 78 and 37.
  EXPECT_EQ(valueOf(store, "BoxName"), "426F7837");
  const std::string stored = valueOf(store, "SecurePrintPassword");
  // 31323334 is what "1234" would look like in the same plain hex.
  EXPECT_NE(stored, "31323334") << "the password is encrypted, not only turned into digits";
  EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos) << stored;

  // Both fields are emptied first, so the texts checked below can only have come from the store.
  boxName_->setStringValue(cf::str("").get());
  password_->setStringValue(cf::str("").get());
  EXPECT_EQ(zt::SpLoadTextFields(engine_.get(), store), 2);
  EXPECT_EQ(boxName_->stringValue()->utf8(), "Box7");
  EXPECT_EQ(password_->stringValue()->utf8(), "1234");

  // An emptied field takes its key away; a password too long to store is never kept in the clear.
  boxName_->setStringValue(cf::str("").get());
  // Both keys are still in the store from the first save, so leaving the old password there would
  // fail the test too.
  password_->setStringValue(cf::str(std::string(3000, '7')).get());
  EXPECT_EQ(zt::SpSaveTextFields(engine_.get(), store), 0);
  EXPECT_EQ(valueOf(store, "BoxName"), "<none>");
  EXPECT_EQ(valueOf(store, "SecurePrintPassword"), "<none>");

  // A secure field on a key that is not encrypted is not stored at all, and the log says so.
  std::vector<std::string> logged;
  // The sink refers to the local vector and must be taken out again before that goes out of scope.
  sys::setLogSink([&](const std::string& line) { logged.push_back(line); });
  // Rebinds the secure field to a key outside the encrypted ones. The value planted under it next
  // must be removed, not merely left alone.
  record(kPassword)->key = cf::str("PlainPin");
  ZTDictionarySetValue(store, "PlainPin", cf::str("31323334").get());
  password_->setStringValue(cf::str("1234").get());
  EXPECT_EQ(zt::SpSaveTextFields(engine_.get(), store), 0);
  EXPECT_EQ(valueOf(store, "PlainPin"), "<none>");
  sys::setLogSink(nullptr);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("PlainPin"), std::string::npos) << logged[0];

  // Only the boxes without a PPD option; the staple box is the engine's.
  save_->setState(ui::kOnState);
  // The two boxes are the save box and the one under ZTNotShown. They are stored as the strings
  // "True" and "False", so an unchecked box is written as well.
  EXPECT_EQ(zt::SpSaveTicketCheckBoxes(engine_.get(), store), 2);
  EXPECT_EQ(valueOf(store, "ZTSaveSettings"), "True");
  EXPECT_EQ(valueOf(store, "ZTNotShown"), "False");
  save_->setState(ui::kOffState);
  // The box was switched off just before, so its being on afterwards comes from the stored "True".
  engine_->loadValues(store, kZTContainerTicket, false);
  EXPECT_EQ(save_->state(), ui::kOnState) << "the engine loads them back";
  // A null engine or store counts as nothing saved.
  EXPECT_EQ(zt::SpSaveTextFields(nullptr, store), 0);
  EXPECT_EQ(zt::SpSaveTicketCheckBoxes(engine_.get(), nullptr), 0);
}

TEST_F(ComWin, BundleHelperValidationNamesTheFirstFailingFieldWithItsMessage) {
  static const SummaryTableEntry rows[] = {{kPassword, "PwLabel", 0}, {0, nullptr, 0}};
  // The message takes the field's name from the summary table: the password's row leads to
  // PwLabel, which the bundle turns into "Password".
  owner_.summaryRows = rows;
  start();
  useStrings();
  boxName_->setStringValue(cf::str("Box").get());
  password_->setStringValue(cf::str("12").get());  // at least 4 digits
  cf::Ref<cf::String> message;
  // The result is the ID of the failing control, so that the caller can bring the user to it.
  EXPECT_EQ(zt::SpValidateTextFields(engine_.get(), &message), kPassword);
  ASSERT_TRUE(message);
  EXPECT_NE(message->utf8().find("\"Password\" must be at least 4"), std::string::npos) << message->utf8();

  // A disabled or hidden field is not the user's to fix.
  password_->setEnabled(false);
  EXPECT_EQ(zt::SpValidateTextFields(engine_.get(), &message), 0);
  // The message of the earlier failure must not linger after a check that passes.
  EXPECT_FALSE(message);
  password_->setEnabled(true);
  PDEControlDataSetHiddenByTblID(engine_->mCTLtableRef, kPassword, true);
  // The message pointer may be null when only the result matters.
  EXPECT_EQ(zt::SpValidateTextFields(engine_.get(), nullptr), 0);
  PDEControlDataSetHiddenByTblID(engine_->mCTLtableRef, kPassword, false);
  password_->setStringValue(cf::str("1234").get());
  EXPECT_EQ(zt::SpValidateTextFields(engine_.get(), nullptr), 0);

  // Page-number rules are checked as page lists.
  TextInfo* info = PDEControlDataTextInfo(record(kBoxName));
  // Points into the record itself, so the type changed here is the one the next check uses.
  ASSERT_TRUE(info);
  info->textType = kTextTypePageNum;
  // A range without an end is not a page list, while "1-3,5" below mixes a range and a single page
  // and passes.
  boxName_->setStringValue(cf::str("3-").get());
  EXPECT_EQ(zt::SpValidateTextFields(engine_.get(), &message), kBoxName);
  ASSERT_TRUE(message);
  EXPECT_NE(message->utf8().find("from 1 to 9999"), std::string::npos) << message->utf8();
  boxName_->setStringValue(cf::str("1-3,5").get());
  EXPECT_EQ(zt::SpValidateTextFields(engine_.get(), nullptr), 0);
}

// A field still being edited when the pane ends checks its text as it loses the focus: by then
// it must not point at the ended table's rules.
TEST_F(ComWin, FieldsEditedWhenThePaneEndsKeepNoRuleOfTheEndedTable) {
  start();
  auto window = cf::make<ui::Window>(ui::Rect{0, 0, 500, 400}, ui::kTitledWindowMask);
  window->setContentView(pane_.get());
  window->makeKeyAndOrderFront();
  boxName_->setIdentifier("BoxName");
  script().type("BoxName", {0, 0}, "Box 7");
  ASSERT_TRUE(ui::Application::shared().runScript());
  // Makes sure the field is still being edited; otherwise the change of focus below would have
  // nothing to check.
  ASSERT_TRUE(boxName_->currentEditor());
  // The engine ends and is released while the editor is open, leaving the field as the only one
  // that could still refer to the table's rules. Clearing engine_ also keeps TearDown from ending
  // it twice.
  engine_->terminate();
  engine_ = nullptr;
  // Moving the focus away ends the editing and runs the field's text check, now without the table.
  EXPECT_TRUE(window->makeFirstResponder(nullptr));
  // Takes the pane out of the window, which is released at the end of this test while the fixture
  // keeps the pane longer.
  window->setContentView(nullptr);
}
