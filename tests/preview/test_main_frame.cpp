/*
 * Exercises the main frame through the core object that loads it: the dialog handover,
 * initialisation, view switching, drawing and reset, then the free functions that load icons. Fake
 * dialogs and panes append each call to one shared string log, so a test can compare the exact
 * order of calls as well as their effect. A frame test first writes settings if it needs them,
 * then calls openCore, then initFrame, and renders last, because each step uses what the previous
 * one set up. Releasing the core and the window ends the frame, and this has to happen while the
 * host context still exists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cf/number.h"
#include "controls/control_enable.h"
#include "controls/control_table.h"
#include "graphics/image.h"
#include "preview/core_pde.h"
#include "preview/main_frame.h"
#include "preview_fixture.h"
#include "runtime/class_registry.h"
#include "runtime/ui_classes.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/matrix.h"
#include "ui/render.h"
#include "ui/text_field.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the device dialogs: records each call with the dialog's name.
class FakeDialog : public cf::Object, public zt::MainFrameDialog {
 public:
  // The log is borrowed, not owned: it belongs to the fixture and must outlive the last call made
  // on this dialog, including the terminate that comes when the frame ends.
  FakeDialog(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  cf::TypeID typeID() const override { return cf::TypeID::Other; }
  bool initialize(PluginData* data) override {
    // The suffix appears for null data as well as for data with no session, so a plain
    // "device.initialize" in an expected log also proves that the session arrived.
    log_->push_back(name_ + ".initialize" + (data && data->ZTSession ? "" : " without session"));
    return true;
  }
  bool SetSubWindow(cf::Object* w, int32_t type) override {
    // A null argument and an object that is not a FakeDialog both log as "null". The number after
    // the name is the window type.
    auto* d = dynamic_cast<FakeDialog*>(w);
    log_->push_back(name_ + ".SetSubWindow " + (d ? d->name_ : "null") + " " + std::to_string(type));
    return true;
  }
  bool WindowOpen(cf::Object* opener, ui::Window* printDialog) override {
    log_->push_back(name_ + ".WindowOpen" + (opener ? " opener" : "") + (printDialog ? " window" : ""));
    return true;
  }
  bool initWindow(ZTSession* s) override {
    log_->push_back(name_ + ".initWindow" + (s ? "" : " null"));
    return true;
  }
  bool terminate() override {
    // The name is looked up only when a test has set session. " named" then means the core context
    // still held its plug-in name at the moment of this call, which lets the log show which side
    // of that release a dialog ended on.
    log_->push_back(name_ + ".terminate" + (session && PDECoreGetPluginNameArgument(session) ? " named" : ""));
    return true;
  }
  std::optional<bool> shouldPrint() override {
    log_->push_back(name_ + ".shouldPrint");
    return answer;
  }
  // Empty means the dialog gives no answer, and the core then allows printing; a set value
  // decides.
  std::optional<bool> answer;
  ZTSession* session = nullptr;  // terminate notes whether the core context still has its name

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// A pane in the pane area; answers the reset when resettable.
class FakePane : public ui::View, public zt::MainFramePane {
 public:
  FakePane(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  int32_t ResetPane() override { return note("ResetPane"); }
  void UpdateTicketALL() override { note("UpdateTicketALL"); }
  // The argument goes into the log so that a test can tell a refresh with true from one with
  // false.
  int32_t UIUpdate(bool cst) override { return note(cst ? "UIUpdate true" : "UIUpdate false"); }

 private:
  int32_t note(const std::string& what) {
    log_->push_back(name_ + "." + what);
    return 0;
  }
  std::string name_;
  std::vector<std::string>* log_;
};

// Counts reloads, so a test can compare the number before and after a refresh instead of relying
// on an absolute count.
class FakeDetail : public ui::View, public zt::MainFrameDetail {
 public:
  bool CMReloadView() override {
    ++reloads;
    return true;
  }
  int reloads = 0;
};

class MainFrameTest : public zttest::PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    rt::registerUIClasses(rt::Registry::shared());
    zt::registerCorePDEClasses(rt::Registry::shared());
  }
  void TearDown() override {
    // The frame ends before the base class tears down, since ending it still calls dialogs and
    // releases parts of the host context.
    end();
    PreviewTest::TearDown();
  }
  // Ends the frame before the context goes.
  void end() {
    // Once render has run, the window holds the frame as a subview, so dropping the core alone
    // need not destroy it; both references have to go. Calling this with nothing open does no
    // harm, which lets loops call it at the top of every round.
    core_ = nullptr;
    window_ = nullptr;
  }

  // The panel's section of the customisation file.
  void section(const char* key, cf::Object* value) {
    // A null value removes the key, which is how a test gets the "absent" case. The OrbitaPDE
    // section itself must already be in the file. Tests call this before openCore, so the setting
    // is in place when the session opens.
    root_.editPlist(zttest::kCustomize, [&](cf::MutableDictionary& d) {
      auto* panel = cf::dyn<cf::MutableDictionary>(d.get("OrbitaPDE"));
      if (value)
        panel->set(key, cf::Ref<cf::Object>(value));
      else
        panel->remove(key);
    });
  }

  // Opens the panel's session with a bundle carrying the framework's resources, loads "Core".
  void openCore() {
    open();
    const std::string dir = root_.path() + "/Orbita.plugin/Contents/Resources";
    // Merges the frame's description and resources into the bundle that open() provided.
    // overwrite_existing matters to tests that open more than once in a loop: without it the copy
    // would throw on files left by the earlier round.
    fs::copy(fs::path(ZT_SOURCE_DIR) / "src/preview/Resources", dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    core_ = cf::make<zt::CorePDE>();
    // The bundle must be set before the first baseView call, because that call loads the
    // description from it.
    core_->setBundle(bundle_.get());
  }

  // What the panel does: the frame, then its initialisation with the plug-in data.
  zt::MainFrame* initFrame() {
    zt::MainFrame* frame = core_->baseView();
    // EXPECT and an explicit return are used because the ASSERT macros return void and cannot be
    // used in a function with a result. Callers therefore assert on the returned pointer
    // themselves.
    EXPECT_TRUE(frame) << core_->loadError().message;
    if (!frame) return nullptr;
    PluginData data{};
    EXPECT_EQ(GetPPDReference(session(), &data.PPD), 0);
    data.ZTSession = session();
    data.PluginBundle = bundle_.get();
    // Passes the address of the context's table slot, not its value: the frame fills the slot here
    // and it reads null again after the frame has ended.
    frame->initialize(&data, &ctx_->coreContext.mainFrame.mainFrameCTable);
    return frame;
  }

  // The frame as the host shows it, inside a window.
  cf::Ref<gfx::Image> render(zt::MainFrame* frame) {
    // The window is created once and reused by later renders, and the frame is added only then. A
    // test that makes a new frame must clear window_ first, as end() does, or it would keep
    // drawing the old one.
    if (!window_) {
      window_ = cf::make<ui::Window>(ui::Rect{0, 0, 640, 400}, 0u);
      window_->contentView()->addSubview(frame);
    }
    return ui::renderWindow(window_.get());
  }

  // Row 0 is the preview and row 1 the detail view.
  int64_t row(zt::MainFrame* f) { return f->oCoMainViewTypeList->selectedRow(); }

  // Members are destroyed in reverse order, so log_ would go before the core and the window.
  // TearDown calls end() first, so no dialog writes to a log that is already gone.
  cf::Ref<zt::CorePDE> core_;
  cf::Ref<ui::Window> window_;
  std::vector<std::string> log_;
};

// Checks that the first baseView call passes the core's dialogs to the frame and that later calls
// return the same frame without passing them again. A dialog the core was not given, here the snmp
// one, leaves its field null.
TEST_F(MainFrameTest, CoreConnectsTheFrameAndHandsTheDialogsOnce) {
  openCore();
  auto device = cf::make<FakeDialog>("device", &log_);
  auto wol = cf::make<FakeDialog>("wol", &log_);
  auto advanced = cf::make<FakeDialog>("advanced", &log_);
  core_->oDeviceView = device;
  core_->oWoLWindow = wol;
  core_->oAdvancedWindow = advanced;

  zt::MainFrame* frame = core_->baseView();
  ASSERT_TRUE(frame) << core_->loadError().message;
  EXPECT_EQ(frame->MainView(), frame);
  EXPECT_EQ(core_->customView(), frame->oCoCustUserPane);
  ASSERT_TRUE(frame->oCoCustUserPane);
  EXPECT_TRUE(frame->oCoPaprCopyProtectIcon && frame->oCoMainViewTypeList && frame->oCoPaprDirectionArrow);
  EXPECT_EQ(frame->mDeviceInfoWindow, device.get());
  EXPECT_EQ(frame->mWoLWindow, wol.get());
  EXPECT_EQ(frame->mSnmpWindow, nullptr);

  // A second ask hands nothing again.
  frame->SetSubWindow(nullptr, zt::kSubWindowDeviceInfo);
  // The device field was just cleared by hand. Had baseView repeated the handover, the field would
  // hold the device dialog again.
  EXPECT_EQ(core_->baseView(), frame);
  EXPECT_EQ(frame->mDeviceInfoWindow, nullptr);

  // Types outside 0...6 are ignored.
  frame->SetSubWindow(advanced.get(), 7);
  // 7 and -1 lie just outside each end of the range, so an off-by-one in either bound would store
  // the dialog in some field or overwrite one.
  frame->SetSubWindow(advanced.get(), -1);
  for (cf::Object* f : {frame->mDeviceInfoWindow, frame->mVersionView, frame->mVersion2View,
                        frame->mWaitingWindow, frame->mSnmpWindow})
    EXPECT_EQ(f, nullptr);
  EXPECT_EQ(frame->DetailView, nullptr);
  EXPECT_EQ(frame->mWoLWindow, wol.get());

  // The Wake-on-LAN dialog decides printing when it answers.
  EXPECT_TRUE(core_->shouldPrint());
  // Before this line the dialog's answer is empty and printing is allowed; with false it is
  // refused.
  wol->answer = false;
  EXPECT_FALSE(core_->shouldPrint());
}

// A failed load gives null from both view getters and leaves the reason in loadError, which is
// read after the attempt.
TEST_F(MainFrameTest, CoreWithoutItsDescriptionGivesNoFrame) {
  open();  // the bundle carries the string tables only
  core_ = cf::make<zt::CorePDE>();
  core_->setBundle(bundle_.get());
  EXPECT_EQ(core_->baseView(), nullptr);
  EXPECT_EQ(core_->customView(), nullptr);
  EXPECT_EQ(core_->loadError().status, rt::kNotFound) << core_->loadError().message;
}

TEST_F(MainFrameTest, InitialisingSetsUpTheTableTheDialogsAndThePreview) {
  openCore();
  auto device = cf::make<FakeDialog>("device", &log_);
  auto version = cf::make<FakeDialog>("version", &log_);
  auto waiting = cf::make<FakeDialog>("waiting", &log_);
  auto snmp = cf::make<FakeDialog>("snmp", &log_);
  auto wol = cf::make<FakeDialog>("wol", &log_);
  core_->oDeviceView = device;
  core_->oVersionView = version;
  core_->oWaitingWindow = waiting;
  core_->oSnmpWindow = snmp;
  core_->oWoLWindow = wol;
  zt::MainFrame* frame = initFrame();
  ASSERT_TRUE(frame);

  // Reads the table through the context slot that initFrame passed, and then checks that the frame
  // kept the same table.
  CTbl* table = ctx_->coreContext.mainFrame.mainFrameCTable;
  ASSERT_EQ(table, frame->mCTLtableRef);
  EXPECT_EQ(PDEControlDataTblGetCount(table), 7);
  EXPECT_EQ(CTblGetID(table, frame->oCoMainHelpStaticText), 1201);
  EXPECT_EQ(CTblGetID(table, frame->oCoMainResetButton), 1102);
  EXPECT_EQ(CTblGetID(table, frame->oCoCustViewGroup), 3000);

  EXPECT_TRUE(frame->oCoMainHelpStaticText->isHidden());
  EXPECT_TRUE(frame->oCoPaprNupFacesText->isHidden());
  EXPECT_FALSE(frame->oCoPaprViewGroup->isHidden());
  EXPECT_EQ(row(frame), 0);
  EXPECT_TRUE(frame->oCoMainViewTypeList->isEnabled());
  EXPECT_FALSE(frame->oCoMainViewTypeList->isHidden());

  // The order is part of the check. The device dialog is initialised before it receives the
  // others, while snmp and wol are each initialised before being handed to it. Type 3 is passed as
  // null because no second version view was set. The waiting window gets initWindow last and no
  // initialize, and the version view gets no call of its own.
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "device.initialize", "device.SetSubWindow version 2", "device.SetSubWindow null 3",
                      "device.SetSubWindow waiting 4", "snmp.initialize", "device.SetSubWindow snmp 5",
                      "wol.initialize", "wol.SetSubWindow waiting 4", "device.SetSubWindow wol 6",
                      "waiting.initWindow"}));

  // The arrow is on and disabled, with a disabled on/off copy in the preview group.
  EXPECT_EQ(frame->oCoPaprDirectionArrow->state(), 1);
  EXPECT_FALSE(frame->oCoPaprDirectionArrow->isEnabled());
  ASSERT_TRUE(frame->mArrowButton);
  EXPECT_EQ(frame->mArrowButton->buttonType(), ui::ButtonType::OnOff);
  EXPECT_EQ(frame->mArrowButton->title(), frame->oCoPaprDirectionArrow->title());
  EXPECT_EQ(frame->mArrowButton->superview(), frame->oCoPaprViewGroup);
  EXPECT_FALSE(frame->mArrowButton->isEnabled());

  // The preview block points at the frame's views; its group stays empty.
  PaperViewInfoBlock& block = ctx_->coreContext.paperView;
  EXPECT_EQ(frame->mPaperViewInfo, &block);
  EXPECT_EQ(block.paperLayoutPict, frame->oCoPaprLayoutPict);
  EXPECT_EQ(block.numFacesText, frame->oCoPaprNupFacesText);
  EXPECT_EQ(block.paperViewGroup, nullptr);
  EXPECT_EQ(frame->mIconTable.num, 8);
  EXPECT_EQ(mIconViewGetIconControl(&frame->mIconTable, 0), frame->oCoPaprLayoutIcon);

  // Refreshing fills the preview: a picture and the copy count.
  frame->UIUpdate();
  // Rendering also places the frame in a window, which the device button below depends on: its log
  // entry must end in " window".
  render(frame);
  EXPECT_TRUE(frame->oCoPaprLayoutPict->image());
  EXPECT_FALSE(frame->oCoPaprCopiesText->stringValue()->utf8().empty());

  // The device button opens the device dialog over the frame's window.
  log_.clear();
  ASSERT_TRUE(frame->oCoMainDeviceInfoButton->performClick());
  // There is no " opener" in the entry, so the button passes a null opener along with the frame's
  // window.
  EXPECT_EQ(log_, std::vector<std::string>{"device.WindowOpen window"});

  // Ending: the device dialog, then the core context, then the acquisition settings.
  log_.clear();
  // Giving both dialogs the session turns on the name probe in terminate. "named" for device and
  // not for snmp shows that the core context was released between the two calls.
  device->session = snmp->session = session();
  end();
  EXPECT_EQ(log_, (std::vector<std::string>{"device.terminate named", "snmp.terminate"}));
  EXPECT_EQ(PDECoreGetPluginNameArgument(session()), nullptr);
  EXPECT_EQ(ctx_->coreContext.paperView.drawImageRefs.size(), 0u);
  EXPECT_EQ(ctx_->coreContext.mainFrame.mainFrameCTable, nullptr) << "the released table is no longer handed out";
}

// Each setting counts only when it is a real boolean. The strings "True" and "False" would disable
// and hide the list if they were converted; instead they give the same result as absent keys,
// enabled and visible.
TEST_F(MainFrameTest, ViewSettingsOfTheSectionApplyOnlyAsBooleans) {
  struct Case {
    const char* what;
    cf::Ref<cf::Object> fixed, show;
    bool enabled, hidden;
  } cases[] = {
      {"absent", nullptr, nullptr, true, false},
      {"fixed and not shown", cf::Ref<cf::Object>(cf::Boolean::get(true)), cf::Ref<cf::Object>(cf::Boolean::get(false)),
       false, true},
      {"as strings", cf::str("True"), cf::str("False"), true, false},
      {"free and shown", cf::Ref<cf::Object>(cf::Boolean::get(false)), cf::Ref<cf::Object>(cf::Boolean::get(true)),
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    end();
    section("PaperViewFixed", c.fixed.get());
    section("ShowViewTypeSelect", c.show.get());
    openCore();
    zt::MainFrame* frame = initFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->oCoMainViewTypeList->isEnabled(), c.enabled);
    EXPECT_EQ(frame->oCoMainViewTypeList->isHidden(), c.hidden);
    window_ = nullptr;
  }
}

// With PaperViewDefault false the initial state is 2 and the list opens on row 1. Both orders of
// handover and first drawing must end in the same selection and visibility.
TEST_F(MainFrameTest, DetailViewFirstOpensAsTheSectionSays) {
  // Handed over before the first drawing, or drawn first and handed over later.
  for (bool detailFirst : {true, false}) {
    SCOPED_TRACE(detailFirst ? "detail view first" : "drawing first");
    end();
    section("PaperViewDefault", cf::Boolean::get(false));
    openCore();
    zt::MainFrame* frame = initFrame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(ctx_->coreContext.mainFrame.initialViewState, 2);
    auto detail = cf::make<FakeDetail>();
    if (detailFirst) core_->setDetailView(detail.get());
    render(frame);
    // In this order the drawing happens with no detail view at all, so the frame has to cope with
    // a null one until this call.
    if (!detailFirst) core_->setDetailView(detail.get());
    EXPECT_EQ(row(frame), 1);
    EXPECT_FALSE(frame->oCoCustViewGroup->isHidden());
    EXPECT_TRUE(frame->oCoPaprViewGroup->isHidden());
    EXPECT_EQ(frame->DetailView, detail.get());
    if (detailFirst) { EXPECT_EQ(detail->superview(), frame->oCoCustViewGroup); }
    // While the detail view shows, refreshing reloads it and drawing leaves the preview alone.
    int before = detail->reloads;
    frame->UIUpdate();
    EXPECT_EQ(detail->reloads, before + 1);
    // Keeps the pointer, not the pixels: an unchanged pointer after the next drawing means no new
    // picture was set.
    gfx::Image* picture = frame->oCoPaprLayoutPict->image();
    // An inactive application would make the preview draw veiled and disable its picture view.
    // Finding neither change shows that drawing skipped the preview while the detail view is up.
    ui::Application::shared().deactivate();
    render(frame);
    EXPECT_EQ(frame->oCoPaprLayoutPict->image(), picture);
    EXPECT_TRUE(frame->oCoPaprLayoutPict->isEnabled());
    // The application object is shared between tests, so it must be active again before the next
    // round or test.
    ui::Application::shared().activateIgnoringOtherApps();
  }
}

// The stored initial view may select a row once. After that the user's choice stands, even when a
// redraw or a late detail view gives the frame another chance to apply it.
TEST_F(MainFrameTest, InitialViewTypeIsAppliedOnce) {
  section("PaperViewDefault", cf::Boolean::get(false));
  openCore();
  zt::MainFrame* frame = initFrame();
  ASSERT_TRUE(frame);
  render(frame);
  ASSERT_EQ(row(frame), 1);
  // The user goes back to the preview; neither a later drawing nor a detail view reselects.
  ASSERT_TRUE(frame->oCoMainViewTypeList->clickCellAtRowColumn(0, 0));
  EXPECT_EQ(row(frame), 0);
  EXPECT_FALSE(frame->oCoPaprViewGroup->isHidden());
  EXPECT_TRUE(frame->oCoCustViewGroup->isHidden());
  render(frame);
  auto detail = cf::make<FakeDetail>();
  core_->setDetailView(detail.get());
  EXPECT_EQ(row(frame), 0);
  EXPECT_TRUE(frame->oCoPaprLayoutPict->image());
  // Switching to the detail view places it in its group once.
  ASSERT_TRUE(frame->oCoMainViewTypeList->clickCellAtRowColumn(1, 0));
  // The detail view arrived while the preview was showing, so it is this switch that has to put it
  // in its group and set the flag.
  EXPECT_EQ(detail->superview(), frame->oCoCustViewGroup);
  EXPECT_EQ(frame->setDetailViewFlag, 1);
}

TEST_F(MainFrameTest, InactiveApplicationDrawsThePictureVeiled) {
  openCore();
  zt::MainFrame* frame = initFrame();
  ASSERT_TRUE(frame);
  render(frame);
  // Holds its own reference, since the frame puts a different image in the view on later renders
  // and this one is still needed for comparison.
  cf::Ref<gfx::Image> plain(frame->oCoPaprLayoutPict->image());
  ASSERT_TRUE(plain);
  ui::Application::shared().deactivate();
  render(frame);
  EXPECT_FALSE(frame->oCoPaprLayoutPict->isEnabled());
  cf::Ref<gfx::Image> veiled(frame->oCoPaprLayoutPict->image());
  ASSERT_TRUE(veiled);
  ui::Application::shared().activateIgnoringOtherApps();
  render(frame);
  EXPECT_TRUE(frame->oCoPaprLayoutPict->isEnabled());
  cf::Ref<gfx::Image> again(frame->oCoPaprLayoutPict->image());
  ASSERT_TRUE(again);

  // Somewhere on the sheet the veil lightens a dark pixel; plain drawings agree.
  bool lighter = false;
  for (int32_t y = 0; y < plain->height() && !lighter; y += 2)
    for (int32_t x = 0; x < plain->width() && !lighter; x += 2) {
      uint32_t p = plain->pixel(x, y), v = veiled->pixel(x, y);
      // Compares the lowest byte of each pixel with a margin of 40, so small drawing differences
      // do not count: 0 against 41 passes, 0 against 40 does not. One such pixel is enough, and
      // sampling every second row and column keeps the search short.
      if ((p & 0xFF) + 40 < (v & 0xFF)) lighter = true;
    }
  EXPECT_TRUE(lighter);
  EXPECT_EQ(again->pixel(again->width() / 2, again->height() / 2), plain->pixel(plain->width() / 2, plain->height() / 2));
}

TEST_F(MainFrameTest, ResetResetsOnlyTheFirstPaneThatAnswers) {
  openCore();
  zt::MainFrame* frame = initFrame();
  ASSERT_TRUE(frame);
  // Nothing in the pane area: the button does nothing.
  EXPECT_TRUE(frame->oCoMainResetButton->performClick());
  EXPECT_TRUE(log_.empty());

  // A plain view without the pane interface comes first, so the search must skip it instead of
  // stopping at the first subview.
  frame->oCoCustUserPane->addSubview(cf::make<ui::View>(ui::Rect{0, 0, 10, 10}).get());
  frame->oCoCustUserPane->addSubview(cf::make<FakePane>("main", &log_).get());
  frame->oCoCustUserPane->addSubview(cf::make<FakePane>("other", &log_).get());
  EXPECT_TRUE(frame->oCoMainResetButton->performClick());
  // The pane resets, then writes its ticket values, then refreshes with true. "other" is missing
  // because the search ends at the first pane that answers.
  EXPECT_EQ(log_, (std::vector<std::string>{"main.ResetPane", "main.UpdateTicketALL", "main.UIUpdate true"}));
  EXPECT_TRUE(frame->oCoPaprLayoutPict->image());  // the frame refreshed the preview
}

TEST_F(MainFrameTest, TicketValueIndexAmongTheOptionsChoices) {
  openCore();
  zt::MainFrame* frame = initFrame();
  ASSERT_TRUE(frame);
  // -1 covers two cases: a known option with no value in the ticket, and below, a ticket value
  // whose option does not exist. Otherwise the result is the position of the value among the
  // option's choices, 2 for Pink.
  EXPECT_EQ(frame->mGetTicketValueIndex(cf::str("ZTMediaColor").get()), -1);  // no ticket value
  ticket("ZTMediaColor", "Pink");
  EXPECT_EQ(frame->mGetTicketValueIndex(cf::str("ZTMediaColor").get()), 2);
  ticket("NoSuchOption", "Pink");
  EXPECT_EQ(frame->mGetTicketValueIndex(cf::str("NoSuchOption").get()), -1);
}

TEST_F(MainFrameTest, RendersThePanel) {
  openCore();
  zt::MainFrame* frame = initFrame();
  ASSERT_TRUE(frame);
  frame->UIUpdate();
  auto image = render(frame);
  ASSERT_TRUE(image);
  // The picture is written only when this environment variable names a file, so an ordinary run
  // leaves nothing behind.
  const char* out = std::getenv("ZT_MAIN_FRAME_PNG");
  if (out) { EXPECT_TRUE(gfx::writePNG(*image, out)); }
}

// ---- image functions

class IconTest : public MainFrameTest {
 protected:
  // Copies a real icon of the driver under the name in the icon folder.
  void icon(const std::string& name) {
    const std::string folder = root_.path() + "/Library/Printers/ORBITA/71K-3/Icons/";
    // The name may contain a folder, as "pv/Warning.icns" does, so the parent of the full path is
    // created, not just the icon folder.
    fs::create_directories(fs::path(folder + name).parent_path());
    fs::copy_file(folder + "pv/Authentication/Authentication_off.icns", folder + name,
                  fs::copy_options::overwrite_existing);
  }
};

// The path is prefix, infix and name joined in that order, with ".icns" added only when a name is
// given: "Pre_", "Mid_" and "Tail" give "Pre_Mid_Tail.icns", while the prefix "Extra.icns" alone
// is used as it is.
TEST_F(IconTest, IconPathFollowsTheArgumentsGiven) {
  struct Case {
    const char* what;
    const char *name, *prefix, *infix, *file;
  } cases[] = {
      {"name alone", "Notice", nullptr, nullptr, "Notice.icns"},
      {"prefix and name", "Warning", "pv/", nullptr, "pv/Warning.icns"},
      {"prefix alone, nothing appended", nullptr, "Extra.icns", nullptr, "Extra.icns"},
      {"prefix, infix and name", "Tail", "Pre_", "Mid_", "Pre_Mid_Tail.icns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = [](const char* v) { return v ? cf::str(v) : cf::Ref<cf::String>(); };
    // Asking before the file exists must fail. The same call succeeding once exactly that file is
    // in place proves which path was looked up.
    EXPECT_FALSE(GetIconRefArgument(s(c.name).get(), s(c.prefix).get(), s(c.infix).get()));
    icon(c.file);
    auto image = GetIconRefArgument(s(c.name).get(), s(c.prefix).get(), s(c.infix).get());
    EXPECT_TRUE(image);
  }
  EXPECT_FALSE(GetIconRefArgument(nullptr, nullptr, nullptr));
}

TEST_F(IconTest, ImageCopyAndSystemIcon) {
  icon("Hint.icns");
  auto hint = GetIconRefArgument(cf::str("Hint").get(), nullptr, nullptr);
  ASSERT_TRUE(hint);
  auto copy = CreateNSImageFromCGImage(hint.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->width(), hint->width());
  EXPECT_EQ(copy->height(), hint->height());
  EXPECT_EQ(copy->pixel(hint->width() / 2, hint->height() / 2), hint->pixel(hint->width() / 2, hint->height() / 2));
  EXPECT_FALSE(CreateNSImageFromCGImage(nullptr));

  // The system icon is the family its size field spans; a field past the data reads nothing.
  const uint32_t caut = 0x63617574;
  EXPECT_FALSE(GetSystemIconRefArgument(caut));
  const std::string folder = root_.path() + "/System/Library/Icons/macs";
  fs::create_directories(folder);
  std::string family = root_.read("/Library/Printers/ORBITA/71K-3/Icons/Hint.icns");
  // Adds 64 bytes after the icon family. The size field still gives the original length, so the
  // extra bytes must be ignored and the icon still load.
  root_.write("/System/Library/Icons/macs/caut.icns", family + std::string(64, '\x7F'));
  EXPECT_TRUE(GetSystemIconRefArgument(caut));
  std::string longer = family;
  // An icns file starts with a four-byte signature followed by a big-endian 32-bit length, so
  // index 4 is the length's highest byte. Setting it to 0x7F claims at least 0x7F000000 bytes,
  // about 2.1 billion, far beyond the data, and the read must give null.
  longer[4] = '\x7F';
  root_.write("/System/Library/Icons/macs/caut.icns", longer);
  EXPECT_FALSE(GetSystemIconRefArgument(caut));
}

}  // namespace
