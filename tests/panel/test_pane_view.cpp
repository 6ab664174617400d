// The pane base and the detail view through small test subclasses on real toolkit controls bound
// to the sample PPD: initialisation, events and the main frame's update, reset, the panel name,
// default hooks, summary lines, termination and the runtime's class names.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "../core/frame_fixture.h"
#include "controls/control_helpers.h"
#include "controls/control_kind.h"
#include "controls/control_table.h"
#include "panel/detail_view.h"
#include "panel/pane_view.h"
#include "panel/sub_window.h"
#include "printcore/print_settings.h"
#include "runtime/class_registry.h"
#include "store/ticket.h"
#include "ui/popup_button.h"
#include "ui/render.h"

namespace {

enum : int32_t { kDuplex = 1 };

// A pane whose hooks note their calls in order, so tests can compare whole sequences. ownReset and
// nameKey switch a hook between answering and declining, which lets one pane cover both the hook
// path and the default path.
class TestPane : public zt::ZTPaneView {
 public:
  TestPane() : ZTPaneView({0, 0, 400, 300}) {
    popup = ZTCreatePopUpButton({10, 10, 150, 22});
    // Target and action route a selection to the pane's actEvent:. The identifier is the name
    // under which the input script finds this popup, so script().choose("duplex", 1) depends on
    // it.
    popup->setTarget(this);
    popup->setAction("actEvent:");
    popup->setIdentifier("duplex");
    addSubview(popup.get());
    // Only the array's address goes to SpInitControls, so the empty last entry has to mark the end
    // of the table.
    defs = {{kDuplex, popup.get(), kCtlKindPopupButton, cf::str("ZTDuplex")}, {}};
  }
  bool CMMakeCTLtable() override {
    SpInitControls(defs.data());
    return true;
  }
  bool CMWillShow() override { return calls.push_back("CMWillShow"), true; }
  bool CMTerminate() override { return calls.push_back("CMTerminate"), true; }
  // With ownReset false the && stops before push_back: the hook answers false and leaves no trace,
  // so count("CMResetPane") covers answered resets only.
  bool CMResetPane() override { return ownReset && (calls.push_back("CMResetPane"), true); }
  // No value means the hook declines; a key is returned in its unlocalised form, and panelName()
  // looks it up in the bundle's strings.
  std::optional<cf::Ref<cf::String>> CMPanelName_UnLocalizedKey() override {
    if (!nameKey) return std::nullopt;
    return cf::str(nameKey);
  }
  std::optional<const SummaryTableEntry*> CMSummaryTable() override { return rows; }
  int count(const std::string& c) const { return static_cast<int>(std::count(calls.begin(), calls.end(), c)); }

  cf::Ref<ui::PopUpButton> popup;
  std::vector<CTLDefinition> defs;
  std::vector<std::string> calls;
  bool ownReset = false;
  const char* nameKey = nullptr;
  // The row with the null label ends the table, as no count is passed along with the pointer.
  SummaryTableEntry rows[2] = {{kDuplex, "DuplexLabel", 0}, {0, nullptr, 0}};
};

// Takes the main frame's place and counts the updates that reach it. The comma expression
// increments first and then returns 0 whatever the count is.
struct FakeFrame : zt::ZTPaneBaseView {
  int updates = 0;
  int32_t UIUpdate() override { return ++updates, 0; }
};

class PaneView : public zttest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    open("Orbita_71K_3");
    ppd_file_t* ppd = nullptr;
    ASSERT_EQ(GetPPDReference(session(), &ppd), 0);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the bundle is opened below. The two keys serve the summary label and the panel name.
    std::ofstream(root_.path() + "/Orbita.plugin/Contents/Resources/en.lproj/Localizable.strings")
        << "\"DuplexLabel\" = \"Print Type\";\n\"PaneName\" = \"Finishing\";\n";
    bundle_ = rt::Bundle::open(root_.path() + "/Orbita.plugin");
    session()->Bundle = bundle_.get();
    // A member rather than a local, because initialize() is handed its address and the tests pass
    // the same address again later.
    data_ = PluginData{ppd, session(), bundle_.get(), nullptr, 0, nullptr, 0, nullptr};
    pane_ = cf::make<TestPane>();
    window_ = cf::make<ui::Window>(ui::Rect{0, 0, 500, 400}, ui::kTitledWindowMask);
    window_->contentView()->addSubview(pane_.get());
    window_->makeKeyAndOrderFront();
    group_ = cf::str("Finishing");
  }
  // The pane ends before the fixture is torn down, since its plug-in data points to the fixture's
  // session. A test may have terminated the pane already, so terminate() has to bear a second
  // call.
  void TearDown() override {
    pane_->terminate();
    FrameTest::TearDown();
  }
  // The frame is attached after initialize(), so an update made while initialising cannot reach
  // frame_. The update counts in the tests start from 0 because of this order.
  void init() {
    pane_->initialize(&data_, group_.get(), nullptr);
    pane_->setPaneBaseView(&frame_);
  }
  pc::PrintSettings* ticketStore() { return dialog_->printSettings(); }
  std::string valueOf(const char* key) {
    auto* s = cf::dyn<cf::String>(ZTDictionaryGetValue(ticketStore(), key));
    return s ? s->utf8() : "<none>";
  }

  PluginData data_{};
  cf::Ref<TestPane> pane_;
  cf::Ref<ui::Window> window_;
  cf::Ref<cf::String> group_;
  FakeFrame frame_;
};

TEST_F(PaneView, InitialisationLoadsTheTicketOnceAndEventsUpdateTheMainFrame) {
  // Stored before initialisation, so that index 2 in the popup further down can only come from
  // loading the ticket.
  ZTDictionarySetValue(ticketStore(), "ZTDuplex", cf::str("Booklet").get());
  // Without plug-in data the pane stays uninitialised, and the flag stays false so that the real
  // call in init() still does its work.
  pane_->initialize(nullptr, group_.get(), nullptr);
  EXPECT_FALSE(pane_->mmUIinitFlag);
  init();
  ASSERT_TRUE(pane_->mmCTLtableRef);
  EXPECT_EQ(pane_->mmPluginData.ZTSession, session());
  EXPECT_EQ(pane_->popup->indexOfSelectedItem(), 2);
  CTbl* table = pane_->mmCTLtableRef;
  // A repeated initialize() must keep the control table: the pointer is compared with the one from
  // the first call.
  pane_->initialize(&data_, group_.get(), nullptr);
  EXPECT_EQ(pane_->mmCTLtableRef, table);

  pane_->willShow();
  EXPECT_TRUE(pane_->mmShowFlag);
  EXPECT_EQ(pane_->calls, (std::vector<std::string>{"CMWillShow"}));
  EXPECT_EQ(frame_.updates, 1);

  // Index 1 is "Double" and index 2 is "Booklet". The scripted choice goes through the popup's
  // action, raises the frame's count from 1 to 2, and the save then writes "Double".
  script().choose("duplex", 1);
  ASSERT_TRUE(ui::Application::shared().runScript());
  EXPECT_EQ(frame_.updates, 2);
  pane_->saveValues(ticketStore(), kZTContainerTicket);
  EXPECT_EQ(valueOf("ZTDuplex"), "Double");

  // Presets load as well by default.
  cf::Ref<pc::PrintSettings> preset = pc::PrintSettings::create();
  // The popup stands at index 1 after the scripted choice, so index 2 afterwards shows that the
  // preset was read.
  ZTDictionarySetValue(preset.get(), "ZTDuplex", cf::str("Booklet").get());
  pane_->loadValues(preset.get(), kZTContainerTicket, true);
  EXPECT_EQ(pane_->popup->indexOfSelectedItem(), 2);
}

TEST_F(PaneView, ResetPaneUsesTheHookOrTheDefaults) {
  init();
  // Index 2 is not the default, which separates the two paths: an answered hook leaves the
  // selection at 2, a declined one brings it back to 0. Together the two resets update the frame
  // twice.
  pane_->popup->selectItemAtIndex(2);
  pane_->ownReset = true;
  EXPECT_EQ(pane_->ResetPane(), 0);
  EXPECT_EQ(pane_->count("CMResetPane"), 1);
  EXPECT_EQ(pane_->popup->indexOfSelectedItem(), 2);
  pane_->ownReset = false;
  pane_->ResetPane();
  EXPECT_EQ(pane_->popup->indexOfSelectedItem(), 0);
  EXPECT_EQ(frame_.updates, 2);
}

TEST_F(PaneView, PanelNameSummaryAndDefaultHooks) {
  init();
  EXPECT_FALSE(pane_->panelName());
  pane_->nameKey = "PaneName";
  ASSERT_TRUE(pane_->panelName());
  EXPECT_EQ(pane_->panelName()->utf8(), "Finishing");

  pane_->popup->selectItemAtIndex(1);
  // The selection was made in code, not by an event, so it is written to the ticket before the
  // summary is asked for.
  pane_->UpdateTicketALL();
  cf::Ref<cf::MutableArray> titles = cf::MutableArray::create(), values = cf::MutableArray::create();
  pane_->summary(titles.get(), values.get());
  ASSERT_EQ(titles->count(), 1);
  EXPECT_EQ(cf::dyn<cf::String>(titles->at(0))->utf8(), "Print Type");  // no indentation

  // ifLoad starts false, so the true expected at the end must have been written by the default
  // hook.
  bool clear = true, ifLoad = false;
  EXPECT_EQ(pane_->CMIsSavePreference(&clear), false);
  EXPECT_FALSE(pane_->CMIsLoadPreference(nullptr));
  EXPECT_TRUE(pane_->CMIsLoadJobTicket(nullptr, true));
  EXPECT_EQ(pane_->CMIsCommomSaveJobTicket(), true);
  pane_->CMLoadValueIfPresetFromID(kDuplex, &ifLoad);
  EXPECT_TRUE(ifLoad);
}

TEST_F(PaneView, TerminationRunsTheHookTwiceAndLeavesServicesInert) {
  init();
  pane_->terminate();
  // A single terminate() runs the hook twice, and the count is exact on purpose.
  EXPECT_EQ(pane_->count("CMTerminate"), 2);
  EXPECT_FALSE(pane_->mmComWin);
  EXPECT_FALSE(pane_->mmCTLtableRef);
  // With the services gone, the lookup hands back the key itself instead of "Finishing" from the
  // strings file.
  EXPECT_EQ(pane_->SpLocalizedString(cf::str("PaneName").get())->utf8(), "PaneName");
  EXPECT_FALSE(pane_->SpCTLKeyValue(kDuplex, false));
  // Terminating does not detach the frame: an update still reaches it and returns 0.
  int before = frame_.updates;
  EXPECT_EQ(pane_->UIUpdate(true), 0);
  EXPECT_EQ(frame_.updates, before + 1);
  pane_->calls.clear();
}

// Answers the initialise, draw and event hooks but not the terminate one, so the expected log has
// no entry for terminate().
class TestDetail : public zt::ZTDetailView {
 public:
  TestDetail() : ZTDetailView({0, 0, 100, 80}) {}
  bool CMInitialize(void* data) override { return calls.push_back(data ? "init data" : "init"), true; }
  bool CMDrawRect(ui::Rect r) override {
    // Notes the width as a whole number and whether a painter is current, which shows that drawing
    // happens inside a render pass.
    calls.push_back("draw " + std::to_string(static_cast<int>(r.width)) + (currentPainter() ? " painter" : ""));
    return true;
  }
  bool CMActEvent(cf::Object*) override { return calls.push_back("act"), true; }
  std::vector<std::string> calls;
};

TEST_F(PaneView, DetailViewHandsItsEventsToTheHooks) {
  auto detail = cf::make<TestDetail>();
  // Only the address matters: a non-null pointer makes the hook log "init data" rather than
  // "init".
  int userData = 0;
  detail->initialize(&userData);
  detail->actEvent(nullptr);
  detail->terminate();  // not answered: nothing
  ui::renderView(detail.get());
  EXPECT_EQ(detail->calls, (std::vector<std::string>{"init data", "act", "draw 100 painter"}));
  auto plain = cf::make<zt::ZTDetailView>();
  plain->initialize(nullptr);
  plain->drawRect({0, 0, 1, 1});  // a base without hooks does nothing
}

TEST_F(PaneView, ClassesAreKnownByTheirFrameworkNames) {
  // A registry of its own, so the classes can be found only if registerPaneClasses() added them.
  rt::Registry registry;
  zt::frame::registerPaneClasses(registry);
  for (const char* plain : {zt::ZTPaneView::kPlainClassName, zt::ZTSubWindow::kPlainClassName,
                            zt::ZTDetailView::kPlainClassName}) {
    SCOPED_TRACE(plain);
    std::string name = rt::frameworkClassName(plain);
    cf::Ref<cf::Object> o = registry.instantiate(name);
    ASSERT_TRUE(o);
    EXPECT_EQ(std::string(ui::as<ui::Responder>(o.get())->className()), name);
    EXPECT_TRUE(registry.classResponds(o.get(), "terminate"));
  }
}

}  // namespace
