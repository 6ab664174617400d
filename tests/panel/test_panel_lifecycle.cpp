// The panel driven through a whole dialog by the simulated host: the polling timer after a
// restore and after host-side changes, the one-time clean-up question, the destination-paper
// notification while hidden, summary titles that repeat, and the print check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../core/frame_fixture.h"
#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/string.h"
#include "controls/control_kind.h"
#include "base/key_table.h"
#include "controls/control_table.h"
#include "panel/com_win.h"
#include "panel/pane_view.h"
#include "panel/panel.h"
#include "ppd/ppd_writers.h"
#include "store/preferences.h"
#include "store/ticket.h"
#include "cf/plist.h"
#include "preview/core_pde.h"
#include "printcore/page_format.h"
#include "printcore/pm.h"
#include "printcore/print_settings.h"
#include "runtime/class_registry.h"
#include "runtime/ui_classes.h"
#include "sys/system.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/popup_button.h"
#include "ui/run_loop.h"
#include "ui/scripted_input.h"

namespace {

// A main pane that counts its updates and adds summary lines with one repeated title.
class CountingPane : public zt::ZTPaneView {
 public:
  int updates = 0;
  int32_t conflict = 0;
  cf::Ref<ui::PopUpButton> duplex = cf::make<ui::PopUpButton>(ui::Rect{10, 10, 150, 22}, false);
  // Counts first and still runs the base update, so a simulated conflict changes only the returned
  // value. Zero means no conflict; a non-zero result makes the panel refuse to print.
  int32_t UIUpdate(bool cst) override {
    ++updates;
    int32_t r = ZTPaneView::UIUpdate(cst);
    return conflict ? conflict : r;
  }
  // With misbound: a check box on a PickOne option, one on a Boolean option, and a key table
  // with a row for a control the pane lacks.
  bool misbound = false;
  cf::Ref<ui::Button> onPickOne = cf::make<ui::Button>(ui::Rect{10, 40, 100, 18}, "Duplex");
  cf::Ref<ui::Button> onBoolean = cf::make<ui::Button>(ui::Rect{10, 60, 100, 18}, "Collate");
  bool CMMakeCTLtable() override {
    if (misbound) {
      // Controls 1 and 2 share the option ZTDuplex, but only the popup suits it. Control 3 is
      // bound to a Boolean option and is the check that a correct check box is not reported. The
      // array is local, so nothing may keep a pointer into it after SpInitControls() returns.
      const CTLDefinition defs[] = {{1, duplex.get(), kCtlKindPopupButton, cf::String::create("ZTDuplex")},
                                    {2, onPickOne.get(), kCtlKindCheckBox, cf::String::create("ZTDuplex")},
                                    {3, onBoolean.get(), kCtlKindCheckBox, cf::String::create("Collate")},
                                    {}};
      SpInitControls(defs);
      return true;
    }
    const CTLDefinition defs[] = {{1, duplex.get(), kCtlKindPopupButton, cf::String::create("ZTDuplex")}, {}};
    SpInitControls(defs);
    return true;
  }
  std::optional<KEYTABLE_UICST_PPD*> CMPPDKeyTable(int32_t* count) override {
    // Static because the caller receives a pointer to the rows. Control 99 is not in the table
    // built above, while 1 and 3 are. The count of 3 set below leaves out the empty last row.
    static KEYTABLE_UICST_PPD rows[] = {{"ZTDuplex", 1, nullptr}, {"Collate", 3, nullptr}, {"ZTMissing", 99, nullptr}, {"", 0, nullptr}};
    if (!misbound) return std::nullopt;
    *count = 3;
    return rows;
  }
  std::optional<const SummaryTableEntry*> CMSummaryTable() override {
    // Static for the same reason: the pointer outlives the call. The null label ends the table.
    static const SummaryTableEntry rows[] = {{0, "Same", 1}, {0, nullptr, 0}};
    return rows;
  }
  bool CMSummary(const SummaryTableEntry*, cf::MutableArray* titles, cf::MutableArray* values, int32_t) override {
    // Three lines under one title, with values that differ so that a test can tell which line
    // ended up under which key.
    for (const char* v : {"one", "two", "three"}) {
      titles->append(cf::String::create("Same"));
      values->append(cf::String::create(v));
    }
    return true;
  }
};

class TestPanel : public zt::ZTPlugin {
 public:
  // The panel owns its pane, and the pane table takes plain pointers to the pane, the group and
  // the type. Keeping all three as members makes them live as long as the panel does.
  cf::Ref<CountingPane> pane = cf::make<CountingPane>();
  std::optional<bool> cleanAnswer;
  int cleanAsked = 0, destinationHidden = 0;
  cf::Ref<cf::String> group = cf::String::create("Main"), type = cf::String::create("1M");

  cf::Ref<cf::String> CMNibName() override { return cf::String::create("NoSuchDescription"); }
  void CMDefinePaneKind() override {
    const PaneTableEntry table[] = {{group.get(), type.get(), pane.get(), kPaneKindMain, 0}};
    // The size is passed in bytes, not as a number of entries.
    SpSetPaneTable(table, sizeof(table));
  }
  cf::Ref<cf::String> CMPluginName() override { return cf::String::create("OrbitaPDE"); }
  void* CMInitialize() override { return nullptr; }
  std::optional<bool> CMDoCleanJobticketAndPlist() override {
    // No value means the hook declines, and that is not counted. Both true and false count as a
    // question asked.
    if (cleanAnswer) ++cleanAsked;
    return cleanAnswer;
  }
  bool CMUpdateDestinationSheet() override { return ++destinationHidden, true; }
  // Outlives the panel: where its ending hooks note that they ran.
  std::vector<std::string>* ends = nullptr;
  bool CMTerminate() override {
    if (ends) ends->push_back("CMTerminate");
    return true;
  }
  bool CMReleasePluginOutlet() override {
    // Reads a member of the pane on purpose: the hook must run while the pane is still alive, and
    // the digit in the note records what was read.
    if (ends) ends->push_back("CMReleasePluginOutlet " + std::to_string(pane->updates > 0));
    return true;
  }
};

class PanelLifecycle : public zttest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The panel is given its core pane class as a name, so the classes have to be in the shared
    // registry before make() creates a panel.
    rt::registerUIClasses(rt::Registry::shared());
    zt::frame::registerPaneClasses(rt::Registry::shared());
    zt::registerCorePDEClasses(rt::Registry::shared());
    std::string error;
    dialog_ = host::Dialog::open("Orbita_71K_3", error);
    ASSERT_TRUE(dialog_) << error;
    const std::string dir = root_.path() + "/Orbita.plugin";
    bundle_ = zttest::makeBundleWithCoreStrings(dir);
    // The preview resources are copied over the bundle that was just made, replacing files of the
    // same name. The bundle is then opened again, so that bundle_ stands for the completed
    // directory.
    std::filesystem::copy(std::filesystem::path(ZT_SOURCE_DIR) / "src/preview/Resources", dir + "/Contents/Resources",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    bundle_ = rt::Bundle::open(dir);
    ASSERT_TRUE(bundle_);
  }
  void TearDown() override {
    // The panel ends and is released before the dialog, whose callback it was given. The null
    // check covers a test that has released the panel itself.
    if (panel_) panel_->terminate();
    panel_ = nullptr;
    dialog_.reset();
    FrameTest::TearDown();
  }
  // The defaults give a working panel. A test changes one thing at a time: the answer to the
  // clean-up question, the core pane class, or the bindings. The answers are set before
  // initWithCallback(), because the pane builds its control table during initialisation.
  void make(std::optional<bool> clean = std::nullopt,
            const std::string& coreClass = rt::frameworkClassName(zt::CorePDE::kPlainClassName),
            bool misbound = false) {
    panel_ = cf::make<TestPanel>();
    panel_->cleanAnswer = clean;
    panel_->pane->misbound = misbound;
    cf::Ref<cf::String> core = cf::String::create(coreClass);
    panel_->initWithCallback(dialog_->callback(), bundle_.get(), core.get());
    // Without a core pane object there is no main pane or view to check, and the test that wants
    // this state looks at it itself. The ASSERTs below leave only this function, which is why
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    if (!panel_->corePaneObject()) return;
    ASSERT_EQ(panel_->SpGetMainPane(), panel_->pane.get());
    ASSERT_TRUE(panel_->panelView());
  }
  // Moves the main run loop on by one poll interval and returns how many updates the pane got in
  // that time, not the running total.
  int updatesAfterTick() {
    int before = panel_->pane->updates;
    ui::RunLoop::main().advance(kZTPanelPollInterval);
    return panel_->pane->updates - before;
  }
  std::string setting(const char* key) {
    auto* s = cf::dyn<cf::String>(dialog_->printSettings()->value(key));
    return s ? s->utf8() : "<none>";
  }

  cf::Ref<TestPanel> panel_;
};

TEST_F(PanelLifecycle, TheTimerNoticesARestoreOnceAndOneHostChangePerTick) {
  ASSERT_NO_FATAL_FAILURE(make());
  panel_->willShow();
  ASSERT_TRUE(panel_->timer());
  EXPECT_EQ(updatesAfterTick(), 0);

  // Restoring only raises a pending flag. The next tick updates the pane once and clears the flag,
  // so the tick after that finds nothing to do.
  panel_->restoreValuesAndReturnError(nullptr);
  EXPECT_TRUE(panel_->restoreValuesPending());
  EXPECT_EQ(updatesAfterTick(), 1);
  EXPECT_FALSE(panel_->restoreValuesPending());
  EXPECT_EQ(updatesAfterTick(), 0);

  // Orientation and copies changed together: one of them per tick.
  ASSERT_TRUE(dialog_->setOrientation(pc::kPMLandscape));
  // Two changes are now waiting, so the ticks give 1, 1 and 0: each is noticed separately and
  // neither is lost.
  ASSERT_EQ(pc::PMSetCopies(dialog_->printSettings(), 3, false), 0);
  EXPECT_EQ(updatesAfterTick(), 1);
  EXPECT_EQ(updatesAfterTick(), 1);
  EXPECT_EQ(updatesAfterTick(), 0);

  // Hiding drops the timer, so the change of copies to 4 below goes unnoticed however far the run
  // loop moves.
  EXPECT_TRUE(panel_->shouldHide());
  EXPECT_FALSE(panel_->timer());
  ASSERT_EQ(pc::PMSetCopies(dialog_->printSettings(), 4, false), 0);
  EXPECT_EQ(updatesAfterTick(), 0);  // no timer while hidden
}

TEST_F(PanelLifecycle, CleanUpIsAskedUntilAccepted) {
  // The hook answers false here, so both saves ask and the count is 2. Once it answers true, the
  // third save asks a last time and the fourth does not, which leaves the count at 3.
  ASSERT_NO_FATAL_FAILURE(make(false));
  panel_->saveValuesAndReturnError(nullptr);
  panel_->saveValuesAndReturnError(nullptr);
  EXPECT_EQ(panel_->cleanAsked, 2);
  EXPECT_EQ(setting(kZTIsPresetCustomKey), "True");
  panel_->cleanAnswer = true;
  panel_->saveValuesAndReturnError(nullptr);
  panel_->saveValuesAndReturnError(nullptr);
  EXPECT_EQ(panel_->cleanAsked, 3);
}

TEST_F(PanelLifecycle, DestinationPaperWhileHiddenGoesToTheHookNotThePane) {
  ASSERT_NO_FATAL_FAILURE(make());
  // willShow() has not been called yet, so the panel counts as hidden and the change goes to its
  // hook, with no update of the pane.
  int before = panel_->pane->updates;
  ASSERT_TRUE(dialog_->changeDestinationPaper("A4"));
  EXPECT_EQ(panel_->destinationHidden, 1);
  EXPECT_EQ(panel_->pane->updates, before);

  panel_->willShow();
  // Taken again after willShow(), so that updates caused by showing the panel are not credited to
  // the paper change.
  before = panel_->pane->updates;
  ASSERT_TRUE(dialog_->changeDestinationPaper("A4"));
  EXPECT_EQ(panel_->destinationHidden, 1);
  // Requires at least one update rather than an exact number; the hook's count, staying at 1, is
  // the exact part.
  EXPECT_GT(panel_->pane->updates, before);
  panel_->shouldHide();
}

TEST_F(PanelLifecycle, RepeatedSummaryTitlesGetTrailingSpaces) {
  ASSERT_NO_FATAL_FAILURE(make());
  cf::Ref<cf::Dictionary> summary = panel_->summaryInfo();
  ASSERT_TRUE(summary);
  auto* order = cf::dyn<cf::Array>(summary->get("Summary Display Order"));
  ASSERT_TRUE(order);
  std::vector<std::string> keys;
  for (int64_t i = 0; i < order->count(); ++i) keys.push_back(cf::dyn<cf::String>(order->at(i))->utf8());
  // Titles serve as dictionary keys, so equal ones would overwrite each other. Each repeat gets
  // one more trailing space: "Same", then one space, then two, and the last key holds "three". The
  // order array is what keeps the lines in sequence.
  EXPECT_EQ(keys, (std::vector<std::string>{"Same", "Same ", "Same  "}));
  EXPECT_EQ(cf::dyn<cf::String>(summary->get("Same  "))->utf8(), "three");
}

TEST_F(PanelLifecycle, AConflictInAPaneRefusesPrintingAndKeepsTheFlagFalse) {
  ASSERT_NO_FATAL_FAILURE(make());
  // The flag is already "False" before any print check, so a refused check has to leave it and
  // only an accepted one may turn it to "True".
  EXPECT_EQ(setting(kZTShouldPrintAllPDEKey), "False");
  panel_->pane->conflict = 1;
  EXPECT_FALSE(panel_->shouldPrint());
  EXPECT_EQ(setting(kZTShouldPrintAllPDEKey), "False");
  // The login name is written even though printing was refused, so the print check stores it
  // regardless of the conflict.
  EXPECT_NE(setting(kZTLoginNameKey), "<none>");
  panel_->pane->conflict = 0;
  EXPECT_TRUE(panel_->shouldPrint());
  EXPECT_EQ(setting(kZTShouldPrintAllPDEKey), "True");
}

TEST_F(PanelLifecycle, AnUnsupportedPaperShowsTheAlertOnceAndRefusesPrinting) {
  ASSERT_NO_FATAL_FAILURE(make());
  // This entry in the job ticket's PPD dictionary is what makes the paper count as unsupported;
  // the pane itself reports no conflict.
  ASSERT_EQ(PDECustomSetJobTicketPPDDict(panel_->SpZTSession(), cf::String::create("SupportPageSize").get(),
                                         cf::String::create("OtherPSize").get()),
            0);
  // Queued before the print check, because the alert comes up during that call and takes its
  // answer from the script.
  ASSERT_TRUE(script().enqueue("answer 1"));
  EXPECT_FALSE(panel_->shouldPrint());
  EXPECT_TRUE(script().empty());  // the one alert took the answer
  EXPECT_EQ(setting(kZTShouldPrintAllPDEKey), "False");
}

// Bindings that cannot work are logged once each, with the file and the name: a check box on an
// option that is not Boolean, and a key-table row for a control no pane has.
TEST_F(PanelLifecycle, BindingsThatCannotWorkAreLoggedWithFileAndName) {
  std::vector<std::string> lines;
  // The sink writes to a local vector by reference, so it is replaced by an empty one straight
  // after make(), before the vector can go out of scope.
  sys::setLogSink([&](const std::string& l) { lines.push_back(l); });
  make(std::nullopt, rt::frameworkClassName(zt::CorePDE::kPlainClassName), true);
  sys::setLogSink({});
  // Counts log lines that contain the text, so a message may carry a prefix. The result is
  // compared with exactly 1 where a repeated message would be wrong.
  auto count = [&](const std::string& part) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_EQ(count("Orbita_71K_3.ppd: check box 2 is bound to \"ZTDuplex\", which is not a Boolean option"), 1);
  // Control 3 sits on the Boolean option Collate, and the rows for ZTDuplex and Collate name
  // controls the pane has, so none of them may be reported.
  EXPECT_EQ(count("check box 3"), 0);
  EXPECT_EQ(count(bundle_->path() + ": key table row \"ZTMissing\" names control 99, which no pane has"), 1);
  EXPECT_EQ(count("key table row \"ZTDuplex\""), 0);
  EXPECT_EQ(count("key table row \"Collate\""), 0);
}

// The host only releases the panel: its whole end runs, the bundle's hooks included, while the
// bundle's object and the panes it keeps as members still live.
TEST_F(PanelLifecycle, ReleasingThePanelEndsItWhileTheBundleObjectLives) {
  ASSERT_NO_FATAL_FAILURE(make());
  std::vector<std::string> ends;
  // The log is a local that the panel writes to while ending, so the panel has to be gone before
  // this body returns.
  panel_->ends = &ends;
  // Sets the count to a known non-zero value, so the 1 at the end of the expected note proves that
  // the pane's member could still be read.
  panel_->pane->updates = 1;
  // Drops the reference without calling terminate(), so the release alone has to run both hooks,
  // in this order.
  panel_ = nullptr;
  EXPECT_EQ(ends, (std::vector<std::string>{"CMTerminate", "CMReleasePluginOutlet 1"}));
}

TEST_F(PanelLifecycle, WithoutACorePaneObjectPrintingIsRefused) {
  // The name is not in the registry, so initialisation ends without a core pane object and make()
  // returns early without a failure.
  ASSERT_NO_FATAL_FAILURE(make(std::nullopt, "NoSuchCorePaneClass"));
  ASSERT_FALSE(panel_->corePaneObject());
  EXPECT_FALSE(panel_->shouldPrint());
}

// Ending the panel drops the cached convert dictionary; the one stored in the user preference
// file stays.
TEST_F(PanelLifecycle, EndingKeepsTheStoredConvertDictionary) {
  ASSERT_NO_FATAL_FAILURE(make());
  ZTSession* session = panel_->SpZTSession();
  cf::Ref<cf::MutableDictionary> prefs = CreateUserPListDictionaryArgument(session);
  ASSERT_TRUE(prefs);
  // The stored dictionary goes to the user's preference file first; creating the convert
  // dictionary further down then fills the session's cache.
  prefs->set("MIBCustom", cf::Dictionary::create({{"ZTInputSlot", cf::str("Tray2")}}));
  ASSERT_TRUE(WriteUserPlistDictionaryArgument(session, prefs.get()));
  // Worked out before terminate(), while the session can still supply the product and queue names
  // that form the path.
  const std::string path =
      CreateUserPListPathString(PDECoreGetPPDProductNameArgument(session), PDECoreGetPrintQueueNameArgument(session))
          ->utf8();
  ASSERT_TRUE(CreateJobTicketConvertDictionary(session));
  panel_->terminate();
  // Either a missing context or an empty pointer in it counts as dropped.
  EXPECT_FALSE(session->Context && session->Context->mConvertDictionary);
  // Reads the file from disk rather than through the session, so a cached copy cannot hide a lost
  // entry.
  cf::Ref<cf::Object> file = cf::plist::readFile(path);
  auto* root = cf::dyn<cf::Dictionary>(file.get());
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->get("MIBCustom"));
}

}  // namespace
