// The sub-window base through a test window on real toolkit controls bound to the sample PPD:
// the modal run with scripted OK / Cancel, the snapshot Cancel returns to, the user preference
// write on OK, presets, the text check with its alert sheet, window levels and termination.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../core/frame_fixture.h"
#include "controls/control_helpers.h"
#include "controls/control_kind.h"
#include "controls/control_table.h"
#include "panel/sub_window.h"
#include "printcore/print_settings.h"
#include "store/preferences.h"
#include "store/ticket.h"
#include "ui/alert.h"
#include "ui/button.h"
#include "ui/popup_button.h"
#include "ui/text_field.h"

namespace {

// Each id names one row of the control table built in TestWindow. The hooks further down hand
// kSave, kDontShow, kOK and kCancel to the base class, and the tests use the ids to look up
// records and to check a field.
enum : int32_t { kDuplex = 1, kSave = 3, kBoxNumber = 4, kBoxName = 5, kPlain = 6, kDontShow = 7, kOK = 10, kCancel = 11 };

// The window is the target of its own controls and overrides the base class's hooks, so one object
// both drives a run and records it. Hooks append their names to calls, and becomeMainWindow()
// stores what can be seen only while the window is up. The members hold references to the views,
// while defs stores plain pointers to the same views.
class TestWindow : public zt::ZTSubWindow {
 public:
  TestWindow() : ZTSubWindow({0, 0, 400, 300}, ui::kTitledWindowMask) {
    setTitle("Box Settings");
    auto* content = contentView();
    // Puts the view into the content view and gives the same reference back, so that creating,
    // placing and storing a control fit on one line.
    auto add = [&](cf::Ref<ui::View> v) {
      content->addSubview(v.get());
      return v;
    };
    duplex = add(ZTCreatePopUpButton({10, 10, 150, 22}));
    save = box("Save");
    dontShow = box("DontShow");
    plain = box("Plain");
    boxNumber = add(ZTCreateEditText(false, {10, 100, 150, 22}));
    boxName = add(ZTCreateEditText(false, {10, 130, 150, 22}));
    ok = add(cf::make<ui::Button>(ui::Rect{300, 260, 80, 24}, "OK"));
    cancel = add(cf::make<ui::Button>(ui::Rect{200, 260, 80, 24}, "Cancel"));
    // These four controls report to the window through "actEvent:". No handler is registered for
    // it here, so its handling is left to the base class, unlike the two close actions below.
    for (ui::View* c : {duplex.get(), save.get(), dontShow.get(), plain.get()}) {
      auto* control = ui::as<ui::Control>(c);
      control->setTarget(this);
      control->setAction("actEvent:");
    }
    ui::as<ui::Button>(ok.get())->setTarget(this);
    ui::as<ui::Button>(ok.get())->setAction("closeOK:");
    ui::as<ui::Button>(cancel.get())->setTarget(this);
    ui::as<ui::Button>(cancel.get())->setAction("closeCancel:");
    // The flag decides how the modal run ends: true makes willShow() answer 1, false makes it
    // answer 2.
    registerAction("closeOK:", [this](cf::Object*) { SpCloseWindow(true); });
    registerAction("closeCancel:", [this](cf::Object*) { SpCloseWindow(false); });
    // The table pairs each control with its kind and its ticket key. OK and Cancel have no key, as
    // they hold no value. The two edit fields differ in kind on purpose, because the text check
    // treats the two kinds differently. The empty last row must stay: SpInitControls() gets a bare
    // pointer and no count, so the rows themselves have to show where they end.
    defs = {{kDuplex, duplex.get(), kCtlKindPopupButton, cf::str("ZTDuplex")},
            {kSave, save.get(), kCtlKindCheckBox, cf::str("ZTSaveSettings")},
            {kBoxNumber, boxNumber.get(), kCtlKindUnicodeEditText, cf::str("BoxNumber")},
            {kBoxName, boxName.get(), kCtlKindEditText, cf::str("BoxName")},
            {kDontShow, dontShow.get(), kCtlKindCheckBox, cf::str("ZTNotShown")},
            {kPlain, plain.get(), kCtlKindCheckBox, cf::str("ZTPlainChoice")},
            {kOK, ok.get(), kCtlKindPushButton, nullptr},
            {kCancel, cancel.get(), kCtlKindPushButton, nullptr},
            {}};
  }
  // The boxes share one frame. That does no harm here, as the scripts address a box by its title.
  cf::Ref<ui::View> box(const char* title) {
    auto b = cf::make<ui::Button>(ui::Rect{10, 40, 100, 18}, title);
    b->setButtonType(ui::ButtonType::Switch);
    contentView()->addSubview(b.get());
    return b;
  }

  // Passes the address of the rows inside defs, so defs must be filled before initialize() runs;
  // the constructor does that. The two ids tell the base class which controls become oEnterKey and
  // oESCKey.
  bool CMMakeCTLtable() override {
    SpInitControls(defs.data(), kOK, kCancel);
    return true;
  }
  // Answers with ids, not views. After initialisation the base class shows the matching views as
  // oSaveControl and oDontShowControl.
  bool CMSetSaveControlID(int32_t* s, int32_t* d) override {
    *s = kSave;
    *d = kDontShow;
    return true;
  }
  // Texts set here count as the values at opening: a cancelled run is expected to bring them back.
  // A hook that filled the fields after the snapshot would lose them on Cancel.
  bool CMWillShow() override {
    // Edit fields reach the window through the owner, as a bundle fills them.
    for (const auto& [field, text] : openingTexts) ui::as<ui::TextField>(field)->setStringValue(cf::str(text).get());
    // The comma operator records the call first and then makes true the returned value; the hooks
    // below use the same form.
    return calls.push_back("CMWillShow"), true;
  }
  // Pairs of a field and the text to put into it, set by a test before willShow(). The pointers
  // are borrowed from the window's own view members.
  std::vector<std::pair<ui::View*, std::string>> openingTexts;
  bool CMPreWillShow() override { return calls.push_back("CMPreWillShow"), true; }
  bool CMTerminate() override { return calls.push_back("CMTerminate"), true; }
  // Folds both arguments into one entry, such as "CMAlertEnd 0 Cancel", with "-" standing for a
  // null string.
  bool CMAlertEnd(int32_t code, cf::String* cancelString) override {
    calls.push_back("CMAlertEnd " + std::to_string(code) + " " + (cancelString ? cancelString->utf8() : "-"));
    return true;
  }
  // The base class runs first, so the values read afterwards include what it sets up. They have to
  // be stored at this moment: once willShow() returns, the dialog's level is back and the Return
  // key has been taken off the OK button.
  void becomeMainWindow() override {
    ZTSubWindow::becomeMainWindow();
    levelsSeen = {level(), mmParentWindow ? mmParentWindow->level() : -1};
    returnKey = ui::as<ui::Button>(ok.get())->keyEquivalent();
  }
  int count(const std::string& c) const { return static_cast<int>(std::count(calls.begin(), calls.end(), c)); }

  std::vector<CTLDefinition> defs;
  cf::Ref<ui::View> duplex, save, dontShow, plain, boxNumber, boxName, ok, cancel;
  std::vector<std::string> calls;
  // The window's own level, then its parent's. A second value of -1 after a run means that the
  // window had no parent.
  std::pair<int64_t, int64_t> levelsSeen{-1, -1};
  std::string returnKey;
};

// Builds the plug-in data from an open queue, a test window and a second window that plays the
// print dialog. A test calls init(), prepares the ticket and the controls, queues its script and
// then calls willShow(), which returns once the window has closed.
class SubWindow : public zttest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    open("Orbita_71K_3");
    ppd_file_t* ppd = nullptr;
    ASSERT_EQ(GetPPDReference(session(), &ppd), 0);
    // The structure holds plain pointers to the PPD, the session and the bundle, so the queue
    // opened above must outlive the window's use of it.
    data_ = PluginData{ppd, session(), bundle_.get(), nullptr, 0, nullptr, 0, nullptr};
    window_ = cf::make<TestWindow>();
    dialog_window_ = cf::make<ui::Window>(ui::Rect{0, 0, 600, 500}, ui::kTitledWindowMask);
    dialog_window_->makeKeyAndOrderFront();
    printDialog_ = dialog_window_.get();
    group_ = cf::str("Security");
  }
  // The window is terminated before the base fixture takes down the session and the PPD that data_
  // points to.
  void TearDown() override {
    window_->terminate();
    FrameTest::TearDown();
  }
  // Clears the calls recorded so far, so a test sees just the hooks that run after initialisation.
  void init() {
    // The dialog is passed as the address of printDialog_, so a test can put another dialog there
    // after initialisation. The window level test does so for each of its cases.
    window_->initialize(&data_, group_.get(), nullptr, &printDialog_);
    window_->calls.clear();
  }
  pc::PrintSettings* ticketStore() { return dialog_->printSettings(); }
  std::string valueOf(const char* key) {
    cf::Object* v = ZTDictionaryGetValue(ticketStore(), key);
    auto* s = cf::dyn<cf::String>(v);
    return s ? s->utf8() : "<none>";
  }
  ui::PopUpButton* duplex() { return ui::as<ui::PopUpButton>(window_->duplex.get()); }
  ui::Button* button(const cf::Ref<ui::View>& v) { return ui::as<ui::Button>(v.get()); }
  bool userPrefsWritten() {
    // The existence check must come first, because is_empty() throws for a path that does not
    // exist.
    return std::filesystem::exists(prefs_) && !std::filesystem::is_empty(prefs_);
  }

  PluginData data_{};
  cf::Ref<TestWindow> window_;
  cf::Ref<ui::Window> dialog_window_;
  ui::Window* printDialog_ = nullptr;
  cf::Ref<cf::String> group_;
};

TEST_F(SubWindow, InitialisationHidesTheTitleBarButtonsAndHappensOnce) {
  // Without plug-in data the set-up is not marked as done, which leaves the real initialisation in
  // init() free to run.
  window_->initialize(nullptr, group_.get(), nullptr, &printDialog_);
  EXPECT_FALSE(window_->mmUIinitFlag);
  init();
  ASSERT_TRUE(window_->mmCTLtableRef);
  EXPECT_EQ(window_->oEnterKey, window_->ok.get());
  EXPECT_EQ(window_->oESCKey, window_->cancel.get());
  EXPECT_EQ(window_->oSaveControl, window_->save.get());
  EXPECT_EQ(window_->oDontShowControl, window_->dontShow.get());
  for (auto kind : {ui::WindowButton::Close, ui::WindowButton::Miniaturize, ui::WindowButton::Zoom,
                    ui::WindowButton::Toolbar, ui::WindowButton::DocumentIcon})
    if (ui::Button* b = window_->standardWindowButton(kind)) {
      EXPECT_FALSE(b->isEnabled());
      EXPECT_TRUE(b->isHidden());
    }
  EXPECT_FALSE(window_->showsResizeIndicator());
  CTbl* table = window_->mmCTLtableRef;
  // A second full call must keep the existing table. Building a new one would leave records that
  // others already hold pointing at the old one.
  window_->initialize(&data_, group_.get(), nullptr, &printDialog_);
  EXPECT_EQ(window_->mmCTLtableRef, table);
  EXPECT_EQ(window_->summaryName()->utf8(), "Box Settings");
}

TEST_F(SubWindow, OKSavesIntoTheTicketAndTheUserPreferenceFile) {
  init();
  ZTDictionarySetValue(ticketStore(), "ZTDuplex", cf::str("Booklet").get());
  window_->duplex->setIdentifier("duplex");
  // The script is queued before the window opens, because willShow() runs the modal loop and gives
  // no chance to act in between. Choice 1 is "Double", so the ticket must change from "Booklet",
  // which is choice 2.
  script().choose("duplex", 1);
  script().toggle("Save");
  script().pressReturn();  // the OK button answers Return while the window is key
  EXPECT_EQ(window_->willShow(nullptr, false), 1);
  EXPECT_EQ(window_->calls, (std::vector<std::string>{"CMPreWillShow", "CMWillShow"}));
  EXPECT_EQ(window_->returnKey, "\r");
  EXPECT_EQ(button(window_->ok)->keyEquivalent(), "");  // dropped when the window lost the keyboard
  EXPECT_FALSE(window_->isVisible());
  // The snapshot made for Cancel has no further use once the run is over, so it must be gone.
  EXPECT_FALSE(window_->tmpConfigDict);
  EXPECT_EQ(valueOf("ZTDuplex"), "Double");
  ASSERT_TRUE(userPrefsWritten());
  // Reads the preferences back through the store, which checks the saved content as well as the
  // existence of a file.
  cf::Ref<pc::PrintSettings> prefs = CreateUserPlistZTDictionaryArgument(session());
  cf::String* saved = cf::dyn<cf::String>(ZTDictionaryGetValue(prefs.get(), "ZTSaveSettings"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->utf8(), "True");
}

TEST_F(SubWindow, CancelReturnsToTheValuesAtOpeningAndStillSavesThemIntoTheTicket) {
  init();
  ZTDictionarySetValue(ticketStore(), "ZTDuplex", cf::str("Booklet").get());
  // Save starts ticked and DontShow unticked, and the script toggles both. Bringing back 1 and 0
  // therefore shows that the opening state was restored and that the boxes were not simply
  // cleared.
  button(window_->save)->setState(1);
  window_->duplex->setIdentifier("duplex");
  script().choose("duplex", 1);
  script().toggle("Save");
  script().toggle("DontShow");
  script().pressEscape();
  EXPECT_EQ(window_->willShow(nullptr, false), 2);
  // Index 2 is "Booklet", the ticket's value at opening, although the script had moved the menu to
  // 1.
  EXPECT_EQ(duplex()->indexOfSelectedItem(), 2);
  EXPECT_EQ(button(window_->save)->state(), 1);
  EXPECT_EQ(button(window_->dontShow)->state(), 0);
  EXPECT_EQ(valueOf("ZTDuplex"), "Booklet");
  EXPECT_FALSE(userPrefsWritten());
}

// Cancel gives back what every control showed at opening: a check box bound to no PPD option,
// and edit fields whose opening texts differ from their defaults.
TEST_F(SubWindow, CancelGivesBackPlainBoxesAndOpeningTexts) {
  init();
  window_->boxNumber->setIdentifier("number");
  window_->boxName->setIdentifier("name");
  button(window_->plain)->setState(1);
  window_->openingTexts = {{window_->boxNumber.get(), "1234"}, {window_->boxName.get(), "Sales"}};
  script().toggle("Plain");
  // The range covers all four characters of "1234", so the typed text replaces it whole. The five
  // characters of "Sales" are handled the same way below.
  script().type("number", cf::Range{0, 4}, "99");
  script().type("name", cf::Range{0, 5}, "Design");
  script().pressEscape();
  EXPECT_EQ(window_->willShow(nullptr, false), 2);
  EXPECT_EQ(button(window_->plain)->state(), 1);
  EXPECT_EQ(ui::as<ui::TextField>(window_->boxNumber.get())->stringValue()->utf8(), "1234");
  EXPECT_EQ(ui::as<ui::TextField>(window_->boxName.get())->stringValue()->utf8(), "Sales");
  // The control's record keeps its own copy of the text. It must go back together with the field,
  // or a later save could use "99" while the field shows "1234".
  PDEControlData* number = PDEControlDataGetByID(window_->mmCTLtableRef, kBoxNumber);
  ASSERT_TRUE(number && PDEControlDataGetEditTextString(number));
  EXPECT_EQ(PDEControlDataGetEditTextString(number)->utf8(), "1234");
}

TEST_F(SubWindow, DoNotShowBoxKeepsTheWindowClosedWithoutLoading) {
  init();
  button(window_->dontShow)->setState(1);
  // The ticket holds a value that loading would bring into the menu, so an unchanged selection
  // shows that nothing was loaded.
  ZTDictionarySetValue(ticketStore(), "ZTDuplex", cf::str("Booklet").get());
  int64_t before = duplex()->indexOfSelectedItem();
  // With the box ticked and true passed, the answer is 0, which differs from both OK (1) and
  // Cancel (2). No hook has run and the open state is still 0.
  EXPECT_EQ(window_->willShow(nullptr, true), 0);
  EXPECT_EQ(duplex()->indexOfSelectedItem(), before);
  EXPECT_TRUE(window_->calls.empty());
  EXPECT_EQ(window_->mmOpenState, 0);
}

TEST_F(SubWindow, WindowLevelsKeepTheWindowAboveTheDialogAndComeBackAfterwards) {
  init();
  const int64_t modal = ui::windowLevelForKey(ui::WindowLevelKey::ModalPanel);
  struct Case {
    const char* name;
    int64_t dialogLevel;
    bool asSheet;
    std::pair<int64_t, int64_t> during;  // the window's level, its parent's (-1: none)
  } cases[] = {
      {"floating dialog: just below the window", ui::kFloatingWindowLevel, false, {modal, modal - 1}},
      {"normal dialog: level kept", ui::kNormalWindowLevel, false, {modal, ui::kNormalWindowLevel}},
      {"dialog shown as a sheet: no parent", ui::kFloatingWindowLevel, true, {ui::kNormalWindowLevel, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cf::Ref<ui::Window> host = cf::make<ui::Window>(ui::Rect{0, 0, 800, 600}, ui::kTitledWindowMask);
    cf::Ref<ui::Window> dialog = cf::make<ui::Window>(ui::Rect{0, 0, 600, 500}, ui::kTitledWindowMask);
    dialog->setLevel(c.dialogLevel);
    if (c.asSheet) {
      host->makeKeyAndOrderFront();
      host->beginSheet(dialog.get());
    } else {
      dialog->makeKeyAndOrderFront();
    }
    printDialog_ = dialog.get();
    // Undoes the level left by the case before, so that the level seen during the run comes from
    // this run.
    window_->setLevel(ui::kNormalWindowLevel);
    script().press("OK");
    EXPECT_EQ(window_->willShow(nullptr, false), 1);
    EXPECT_EQ(window_->levelsSeen, c.during);
    // The dialog's level must be the one it had before, also after it was moved to just below the
    // window.
    EXPECT_EQ(dialog->level(), c.dialogLevel);
    // Ends the sheet while both windows of this case still exist.
    if (c.asSheet) host->endSheet(dialog.get());
  }
}

TEST_F(SubWindow, PresetsSavedByThisSystemLeaveTheValuesOthersReturnThemToDefaults) {
  init();
  duplex()->selectItemAtIndex(2);
  cf::Ref<pc::PrintSettings> preset = pc::PrintSettings::create();
  ZTDictionarySetValue(preset.get(), "ZTDuplex", cf::str("Double").get());
  ZTDictionarySetValue(preset.get(), "IsPresetCustom", cf::str("True").get());
  // The preset says "Double", which is index 1, yet the menu stays at 2: with the marker present,
  // loading a preset leaves the controls as they are.
  window_->loadValues(preset.get(), kZTContainerTicket, true);
  EXPECT_EQ(duplex()->indexOfSelectedItem(), 2);

  ZTDictionaryRemoveValue(preset.get(), "IsPresetCustom");
  window_->loadValues(preset.get(), kZTContainerTicket, true);
  EXPECT_EQ(duplex()->indexOfSelectedItem(), 0);  // the PPD's default, not the preset's choice

  window_->loadValues(preset.get(), kZTContainerTicket, false);  // not a preset: loaded
  EXPECT_EQ(duplex()->indexOfSelectedItem(), 1);
}

TEST_F(SubWindow, TextCheckOfUnicodeFields) {
  init();
  auto* field = ui::as<ui::TextField>(window_->boxNumber.get());
  cf::Ref<cf::String> label = cf::str("BoxLabel");
  cf::Ref<cf::String> cancel = cf::str("Cancel");
  // The order of the cases matters. The last one leaves its alert sheet attached, and the checks
  // after the loop work on that sheet; a case placed after it would find a sheet it did not cause.
  struct Case {
    const char* name;
    int32_t id;
    const char* text;
    bool withLabel;
    bool answer;
    const char* after;  // the field's text afterwards
    bool alert;
  } cases[] = {
      {"valid", kBoxNumber, "123", true, true, "123", false},
      {"too long: rounded", kBoxNumber, "0000000012", true, true, "000000001", false},
      {"empty without a label: no alert", kBoxNumber, "", false, true, "", false},
      {"plain edit field: not checked", kBoxName, "x", true, false, nullptr, false},
      {"empty with a label: alert", kBoxNumber, "", true, false, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The toolkit's own setter: the field's typing filter would refuse an overlong text.
    if (c.id == kBoxNumber) field->ui::TextField::setStringValue(cf::str(c.text).get());
    // The answer is optional, so having no answer differs from the answer false. The assertion
    // below rules out the first before the value is read.
    std::optional<bool> answer = window_->SpValidateEdit(c.id, c.withLabel ? label.get() : nullptr, cancel.get());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, c.answer);
    if (c.after) { EXPECT_EQ(field->stringValue()->utf8(), c.after); }
    EXPECT_EQ(window_->attachedSheet() != nullptr, c.alert);
  }
  // The sheet made the window the application's delegate until it ends.
  EXPECT_EQ(ui::Application::shared().delegate(), static_cast<ui::ApplicationDelegate*>(window_.get()));
  auto* alertWindow = window_->attachedSheet();
  ASSERT_TRUE(alertWindow);
  // The button is found by its Escape key equivalent, which does not depend on its title or its
  // place in the sheet.
  ui::Button* cancelButton = alertWindow->buttonWithKeyEquivalent("\x1b");
  ASSERT_TRUE(cancelButton);
  cancelButton->performClick();
  EXPECT_EQ(window_->attachedSheet(), nullptr);
  EXPECT_EQ(window_->calls, (std::vector<std::string>{"CMAlertEnd 0 Cancel"}));
  EXPECT_EQ(ui::Application::shared().delegate(), nullptr);
  // Both the application's delegate and the window's own record of the earlier one must be
  // cleared, or the window would stay hooked in after the alert.
  EXPECT_EQ(window_->mDelegate, nullptr);
}

TEST_F(SubWindow, SummaryAndTermination) {
  init();
  cf::Ref<cf::MutableArray> titles = cf::MutableArray::create(), values = cf::MutableArray::create();
  window_->summary(titles.get(), values.get(), true);  // no summary table: nothing
  EXPECT_EQ(titles->count(), 0);
  window_->terminate();
  // init() emptied the list, and two calls are expected by this point. TearDown() then terminates
  // the window once more, so terminate() has to bear being repeated.
  EXPECT_EQ(window_->count("CMTerminate"), 2);
  EXPECT_FALSE(window_->mmComWin);
  EXPECT_FALSE(window_->mmCTLtableRef);
  // Without an engine the services answer nothing.
  EXPECT_FALSE(window_->SpLocalizedString(cf::str("k").get()));
  EXPECT_FALSE(window_->SpEncode(cf::str("k").get(), cf::str("v").get()));
  EXPECT_FALSE(window_->SpCTLKeyValue(kDuplex, false));
  EXPECT_EQ(window_->UIUpdate(true), 0);
  window_->calls.clear();
}

}  // namespace
