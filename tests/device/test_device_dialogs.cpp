/*
 * Checks the device information, waiting, version and acquisition settings dialogs against an SNMP
 * agent running on the loopback address. One agent serves the whole suite, while each test opens
 * its own queue and builds its own dialogs, by hand through makeDialogs or, in the last test, from
 * the plug-in's resources. The dialogs run modally and block the caller, so a test first queues
 * what should happen inside, as a closure or as scripted presses, and then opens the window.
 * Results are read from the controls, from the device dialog's option list and from the saved
 * preferences. A test that stops the agent has to start it again for the tests after it.
 */
#include "devdlg/device_dialogs.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/control_table.h"
#include "core/feature_probes.h"
#include "device_fixture.h"
#include "diag/list_widgets.h"
#include "graphics/image.h"
#include "preview/core_pde.h"
#include "runtime/ui_classes.h"
#include "secret/admin_secrets.h"
#include "snmp_agent.h"
#include "store/preferences.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/table_view.h"
#include "ui/text_field.h"

namespace {

using zttest::kCustomize;
using zttest::SilentPort;
using zttest::SnmpAgent;

// The 71K-3 with a paper feed unit of two trays fitted (its PPD configures one).
const std::vector<SnmpAgent::Value> kPrinter = {
    {"1.3.6.1.2.1.25.3.2.1.3.1", "octet_str", "\"Orbita 71K-3\""},
    {"1.3.6.1.2.1.1.2.0", "object_id", "1.3.6.1.4.1.32473.71"},
    {"1.3.6.1.2.1.43.8.2.1.2.1.3", "integer", "3"},
    {"1.3.6.1.2.1.43.8.2.1.2.1.4", "integer", "3"},
};

// Holds what makeDialogs builds, so that TearDown can take it apart in a fixed order. A test that
// builds its dialogs another way leaves these members null, and TearDown skips them.
class DeviceDialogs : public zttest::DeviceTest {
 protected:
  // The clients are pointed at their private folder before any test can send a query. A failed
  // start is only recorded and printed here; SetUp then fails each test through started_.
  static void SetUpTestSuite() {
    agent_ = new SnmpAgent;
    SnmpAgent::isolateClients(agent_->folder() + "/client");
    std::string error;
    started_ = agent_->start("public", kPrinter, error);
    if (!started_) std::fprintf(stderr, "snmpd: %s\n", error.c_str());
  }
  static void TearDownTestSuite() { delete agent_; }
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_TRUE(started_);
  }
  // The order matters: the dialogs are terminated first, then running workers are waited for, and
  // the PPD reference is freed after that, since the dialogs were given the same pointer.
  void TearDown() override {
    if (dev_) dev_->terminate();
    if (wait_) wait_->terminate();
    EXPECT_TRUE(ui::Application::shared().waitForWorkers(5));
    if (ppd_) FreePPDReference(ppd_);
    DeviceTest::TearDown();
  }

  // Puts a control into the window under the identifier that scripted presses and typing refer to.
  // The local reference ends on return, so the raw pointer handed back relies on the content view
  // keeping the control alive.
  template <class T>
  T* add(ui::Window& w, cf::Ref<T> v, const char* id) {
    v->setIdentifier(id);
    w.contentView()->addSubview(v.get());
    return v.get();
  }

  // The three dialogs with their controls, set up as the main frame does.
  void makeDialogs(const std::string& uri, const char* queue = "Orbita_71K_3") {
    // The plist edits in openAt come before the queue is opened, and the PPD reference needs the
    // session that this opens.
    openAt(uri, queue);
    ASSERT_EQ(GetPPDReference(session(), &ppd_), 0);
    wait_ = cf::make<zt::WaitingDlg>();
    wait_->outTxtLabel = add(*wait_, cf::make<ui::TextField>(ui::Rect{10, 10, 300, 20}), "waitText");
    wait_->outCancelButton = add(*wait_, cf::make<ui::Button>(ui::Rect{260, 60, 80, 24}, "Cancel"), "Cancel");
    wait_->outCancelButton->setTarget(wait_.get());
    wait_->outCancelButton->setAction("actEvent:");

    ver_ = cf::make<zt::VersionDlg>();
    ver_->oDevwVerLogoPict = add(*ver_, cf::make<ui::ImageView>(ui::Rect{10, 10, 64, 64}), "logo");
    ver_->oDevwVerProductNameText = add(*ver_, cf::make<ui::TextField>(ui::Rect{80, 10, 300, 20}), "product");
    ver_->oDevwVerPkgVersionNumberText = add(*ver_, cf::make<ui::TextField>(ui::Rect{80, 40, 300, 20}), "pkg");
    ver_->oDevwVerPpdVersionNumberText = add(*ver_, cf::make<ui::TextField>(ui::Rect{80, 70, 300, 20}), "ppdv");
    ver_->oDevwVerNotice2Text = add(*ver_, cf::make<ui::TextField>(ui::Rect{10, 100, 380, 20}), "notice2");
    ver_->oDevwVerOkButton = add(*ver_, cf::make<ui::Button>(ui::Rect{300, 220, 80, 24}, "OK"), "verOK");
    ver_->oDevwVerOkButton->setTarget(ver_.get());
    ver_->oDevwVerOkButton->setAction("actEvent:");

    dev_ = cf::make<zt::DeviceInfoDlg>();
    auto& d = *dev_;
    d.oDevwPrinterNameText = add(d, cf::make<ui::TextField>(ui::Rect{10, 10, 300, 20}), "name");
    d.oDevwImagePict = add(d, cf::make<ui::ImageView>(ui::Rect{10, 40, 200, 150}), "pict");
    table_ = add(d, cf::make<ui::TableView>(ui::Rect{220, 40, 290, 150}), "options");
    table_->addTableColumn(cf::make<ui::TableColumn>("cate").get());
    table_->addTableColumn(cf::make<ui::TableColumn>("opva").get());
    d.oDevwOptDataBrowser = table_;
    d.oDevwPapreSourceText = add(d, cf::make<ui::TextField>(ui::Rect{10, 200, 300, 20}), "source");
    d.oDevwMsgAreaText = add(d, cf::make<ui::TextField>(ui::Rect{10, 300, 400, 20}), "message");
    d.oDevwMsgAreaIcon = add(d, cf::make<ui::ImageView>(ui::Rect{420, 300, 20, 20}), "icon");
    // The outlet names and the identifiers cross over: oDevwOptionInfoButton starts the
    // acquisition, while oDevwAcquireInfoButton opens the settings window. The table holds
    // pointers to members, so one loop can create each button, store it in its outlet and wire it
    // to the dialog.
    const std::pair<ui::Button* zt::DeviceInfoDlg::*, const char*> buttons[] = {
        {&zt::DeviceInfoDlg::oDevwOptionInfoButton, "acquire"}, {&zt::DeviceInfoDlg::oDevwAcquireInfoButton, "settings"},
        {&zt::DeviceInfoDlg::oDevwWakeOnLanButton, "wol"},      {&zt::DeviceInfoDlg::oDevwAdvancedSettingButton, "advanced"},
        {&zt::DeviceInfoDlg::oDevwVersionButton, "version"},    {&zt::DeviceInfoDlg::oDevwOKButton, "ok"},
    };
    for (const auto& [field, id] : buttons) {
      d.*field = add(d, cf::make<ui::Button>(ui::Rect{10, 400, 80, 24}, id), id);
      (d.*field)->setTarget(dev_.get());
      (d.*field)->setAction("actEvent:");
    }

    // This structure lives on the stack and is gone when makeDialogs returns, so initialize has to
    // take what it needs out of it during the call. The PPD and the session it points to live on
    // in the fixture.
    PluginData data{};
    data.PPD = ppd_;
    data.ZTSession = session();
    data.PluginBundle = bundle_.get();
    ASSERT_TRUE(d.initialize(&data));
    // The version and waiting windows are registered here, but no settings window. A test that
    // wants one registers it itself, as the community test does.
    d.SetSubWindow(ver_.get(), zt::kSubWindowVersion);
    d.SetSubWindow(wait_.get(), zt::kSubWindowWaiting);
    wait_->initWindow(session());
  }

  // Opens the dialog; `during` runs inside its modal run, then OK closes it.
  void runDialog(std::function<void()> during = {}) {
    auto* d = dev_.get();
    // Queued before WindowOpen because that call returns only after the dialog closes. The modal
    // panel mode holds the closure back until the modal run is under way, and the OK action at its
    // end lets WindowOpen return.
    ui::Application::shared().performOnMainThread(
        [d, during] {
          if (during) during();
          d->actEvent(d->oDevwOKButton);
        },
        ui::kModalPanelMode);
    ASSERT_TRUE(d->WindowOpen(nullptr, nullptr));
  }

  // Reads the list through the dialog's own data source methods and gives one string per row,
  // "option=value", with " (not acquired)" added while the row has no value from the printer. A
  // cell that is not a string shows as "?", so a wrong type shows up in a comparison.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (int64_t r = 0; r < dev_->numberOfRowsInTableView(table_); ++r) {
      auto cell = [&](const char* column) {
        ui::TableColumn c{column};
        cf::Ref<cf::Object> v = dev_->tableViewObjectValueForTableColumnRow(table_, &c, r);
        auto* s = cf::dyn<cf::String>(v.get());
        return s ? s->utf8() : std::string("?");
      };
      // Table rows and pOptData share one index, so the row number also finds the entry that tells
      // whether a value was acquired.
      const auto& row = dev_->mDeviceInfo.pOptData[static_cast<size_t>(r)];
      out.push_back(cell("cate") + "=" + cell("opva") + (row.value ? "" : " (not acquired)"));
    }
    return out;
  }
  std::string message() const { return dev_->oDevwMsgAreaText->stringValue()->utf8(); }
  // Reads the preferences anew on each call. The returned pointer belongs to the dictionary kept
  // in prefs_dict_, so it is good until the next call replaces that. Null means that no
  // installable options are stored.
  cf::Dictionary* saved() {
    prefs_dict_ = CreateUserPListDictionaryArgument(session());
    return prefs_dict_ ? prefs_dict_->getAs<cf::Dictionary>("InstallableOptions") : nullptr;
  }
  static std::string uriOf(const SnmpAgent& a) { return "lpd://" + a.address() + "/q"; }

  static inline SnmpAgent* agent_ = nullptr;
  static inline bool started_ = false;
  ppd_file_t* ppd_ = nullptr;
  cf::Ref<zt::DeviceInfoDlg> dev_;
  cf::Ref<zt::WaitingDlg> wait_;
  cf::Ref<zt::VersionDlg> ver_;
  ui::TableView* table_ = nullptr;
  cf::Ref<cf::MutableDictionary> prefs_dict_;
};

TEST_F(DeviceDialogs, AcquiresOnAWorkerAndReopeningRestoresWithoutThePrinter) {
  makeDialogs(uriOf(*agent_));
  std::vector<std::string> before, during;
  bool acquireEnabled = false, sheetShown = false;
  runDialog([&] {
    before = rows();
    acquireEnabled = dev_->oDevwOptionInfoButton->isEnabled();
    // Queued ahead of the acquire action, so it can run while that action waits in a modal run of
    // its own, when the waiting window should be up as a sheet.
    ui::Application::shared().performOnMainThread([&] { sheetShown = wait_->isSheet(); }, ui::kModalPanelMode);
    dev_->actEvent(dev_->oDevwOptionInfoButton);
  });
  EXPECT_TRUE(acquireEnabled);
  // The paper feed unit differs from the PPD: its option cell carries the warning icon.
  ui::TableColumn* cate = table_->tableColumnWithIdentifier("cate");
  ASSERT_TRUE(cate && dynamic_cast<zt::IconedCell*>(cate->dataCell()));
  // The icon goes into the test's own root, 3 pixels wide, so that the width checked below
  // identifies this image. The display method gets a copy of the cell, which leaves the column's
  // own cell unchanged.
  std::filesystem::create_directories(root_.file("/Library/Printers/ORBITA/71K-3/Icons"));
  gfx::writePNG(*gfx::Image::create(3, 3), root_.file("/Library/Printers/ORBITA/71K-3/Icons/Warning.icns"));
  cf::Ref<ui::Cell> cell = cate->dataCell()->copyCell();
  dev_->tableViewWillDisplayCellForTableColumnRow(table_, cell.get(), cate, 0);
  ASSERT_TRUE(cell->image());
  EXPECT_EQ(cell->image()->width(), 3);
  EXPECT_TRUE(sheetShown);
  EXPECT_FALSE(wait_->isVisible());
  EXPECT_EQ(dev_->mCancel.load(), zt::kDeviceWorkerFinished);
  ASSERT_FALSE(before.empty());
  EXPECT_NE(before[0].find("(not acquired)"), std::string::npos);
  std::vector<std::string> after = rows();
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after[0].find("(not acquired)"), std::string::npos) << after[0];
  ASSERT_TRUE(saved());
  // The date is taken from the saved entry and not from the clock, so the expected message matches
  // whenever the acquisition ran.
  const std::string date = saved()->getAs<cf::String>("AcquireInfoDate")->utf8();
  EXPECT_EQ(message(), "Some installed options differ from the printer's settings (acquired " + date + ").");
  EXPECT_TRUE(dev_->oDevwVersionButton->isHidden() == false);
  EXPECT_TRUE(dev_->oDevwAdvancedSettingButton->isHidden());
  EXPECT_TRUE(dev_->oDevwAcquireInfoButton->isHidden());  // no settings window registered

  // Reopening shows the saved acquisition, with the printer gone.
  agent_->stop();
  // Emptied so that the message found after reopening must have been written by the second run and
  // not left over from the first.
  dev_->oDevwMsgAreaText->setStringValue(cf::str("").get());
  runDialog();
  EXPECT_EQ(rows(), after);
  EXPECT_EQ(message(), "Some installed options differ from the printer's settings (acquired " + date + ").");
  std::string error;
  // The agent is shared, so it is brought back for the following tests. It may come up on another
  // port, which is why the tests build their address with uriOf each time.
  ASSERT_TRUE(agent_->start("public", kPrinter, error)) << error;
}

TEST_F(DeviceDialogs, CancelReturnsWithNothingAcquired) {
  // A bound port that does not answer keeps the query pending, which gives the scripted Cancel
  // time to arrive. The press is queued first because the acquire action returns only once the
  // waiting is over.
  SilentPort silent;
  makeDialogs("lpd://127.0.0.1:" + std::to_string(silent.port()) + "/q");
  runDialog([&] {
    script().press("Cancel");
    dev_->actEvent(dev_->oDevwOptionInfoButton);
  });
  // The worker reports itself finished after a cancel too, the same end state as after a
  // successful acquisition. What tells them apart is that no row has a printer value, the message
  // is empty and nothing is saved.
  EXPECT_EQ(dev_->mCancel.load(), zt::kDeviceWorkerFinished);
  for (const std::string& row : rows()) EXPECT_NE(row.find("(not acquired)"), std::string::npos) << row;
  EXPECT_EQ(message(), "");
  EXPECT_FALSE(saved());
}

TEST_F(DeviceDialogs, UnreachablePrinterAndUnknownAddress) {
  // Nobody listens: the hint in the message area, the acquire button off, nothing saved.
  makeDialogs("lpd://127.0.0.1:" + std::to_string(SnmpAgent::freeUdpPort()) + "/q");
  bool enabledAfter = true;
  runDialog([&] {
    dev_->actEvent(dev_->oDevwOptionInfoButton);
    enabledAfter = dev_->oDevwOptionInfoButton->isEnabled();
  });
  EXPECT_EQ(message(), "The printer's information could not be acquired.");
  // The driver's own "Hint" icon.
  ASSERT_TRUE(dev_->oDevwMsgAreaIcon->image());
  EXPECT_GT(dev_->oDevwMsgAreaIcon->image()->width(), 0);
  EXPECT_FALSE(enabledAfter);
  EXPECT_FALSE(saved());
  // makeDialogs is about to replace the dialogs and the PPD reference, and TearDown handles just
  // the last set, so the first set is taken apart here. Clearing ppd_ keeps TearDown from freeing
  // it a second time should the next set-up stop early.
  dev_->terminate();
  wait_->terminate();
  FreePPDReference(ppd_);
  ppd_ = nullptr;

  // A queue without a network address keeps the acquire button disabled.
  makeDialogs("usb://Orbita/71K-3");
  // Starts as true so that the expected false has to come from the dialog and cannot be the
  // initial value.
  bool enabled = true;
  runDialog([&] { enabled = dev_->oDevwOptionInfoButton->isEnabled(); });
  EXPECT_FALSE(enabled);
}

TEST_F(DeviceDialogs, PrintDialogSitsOneLevelBelowWhileTheDialogRuns) {
  makeDialogs(uriOf(*agent_));
  for (int64_t level : {ui::kNormalWindowLevel, ui::kFloatingWindowLevel}) {
    SCOPED_TRACE(level);
    auto printDialog = cf::make<ui::Window>();
    printDialog->setLevel(level);
    int64_t during = 99;
    auto* d = dev_.get();
    // runDialog passes no print dialog to WindowOpen, so the closure is queued by hand. It reads
    // the level inside the modal run: a window at level n should be at n - 1 there and back at n
    // once WindowOpen has returned.
    ui::Application::shared().performOnMainThread(
        [&] {
          during = printDialog->level();
          d->actEvent(d->oDevwOKButton);
        },
        ui::kModalPanelMode);
    ASSERT_TRUE(d->WindowOpen(nullptr, printDialog.get()));
    EXPECT_EQ(during, level - 1);
    EXPECT_EQ(printDialog->level(), level);
  }
}

TEST_F(DeviceDialogs, VersionDialogOpensDirectlyWhenTheInfoIsNotShown) {
  // Switched off before makeDialogs, since openAt opens the queue after its own plist edits; those
  // touch the device URIs and the time-outs and leave this entry alone.
  root_.editPlist(kCustomize, [](cf::MutableDictionary& r) {
    r.getAs<cf::MutableDictionary>("PrinterInfo")->set("DispDeviceInfo", cf::Ref<cf::Object>(cf::Boolean::get(false)));
  });
  const std::string logo = root_.file("/Library/Printers/ORBITA/71K-3/Pict/dv/ver/logo.png");
  std::filesystem::create_directories(std::filesystem::path(logo).parent_path());
  gfx::writePNG(*gfx::Image::create(5, 4), logo);
  makeDialogs(uriOf(*agent_));
  // The press is queued before WindowOpen because the version window itself blocks until OK.
  // runDialog would not fit, as its closure acts on the OK button of the device dialog, which
  // stays hidden here.
  script().press("verOK");
  ASSERT_TRUE(dev_->WindowOpen(nullptr, nullptr));
  EXPECT_FALSE(dev_->isVisible());
  EXPECT_EQ(ver_->oDevwVerProductNameText->stringValue()->utf8(), "Orbita 71K-3 PS");
  EXPECT_EQ(ver_->oDevwVerPkgVersionNumberText->stringValue()->utf8(), "3.1.0");
  EXPECT_EQ(ver_->oDevwVerPpdVersionNumberText->stringValue()->utf8(), "1.0.0");
  EXPECT_FALSE(ver_->oDevwVerNotice2Text->stringValue()->utf8().empty());
  ASSERT_TRUE(ver_->oDevwVerLogoPict->image());
  EXPECT_EQ(ver_->oDevwVerLogoPict->image()->width(), 5);
  EXPECT_FALSE(ver_->isVisible());
}

TEST_F(DeviceDialogs, AcquisitionSettingsStoreTheCommunityEncrypted) {
  makeDialogs(uriOf(*agent_));
  // This window is not a fixture member, so the test builds, wires and terminates it itself. The
  // community field is a secure one, which is what lets it stay visible after initialize.
  auto settings = cf::make<zt::SettingDlg>();
  settings->oURLTitleLabelText = add(*settings, cf::make<ui::TextField>(ui::Rect{10, 10, 80, 20}), "urlTitle");
  settings->oURLValueLabelText = add(*settings, cf::make<ui::TextField>(ui::Rect{100, 10, 300, 20}), "url");
  settings->oIPTitleLabelText = add(*settings, cf::make<ui::TextField>(ui::Rect{10, 40, 80, 20}), "ipTitle");
  settings->oIPValueLabelText = add(*settings, cf::make<ui::TextField>(ui::Rect{100, 40, 300, 20}), "ip");
  settings->oReadCommunityEditText =
      add(*settings, cf::make<ui::SecureTextField>(ui::Rect{100, 80, 200, 22}), "community");
  settings->oResetButton = add(*settings, cf::make<ui::Button>(ui::Rect{10, 180, 80, 24}, "Reset"), "reset");
  settings->oOKButton = add(*settings, cf::make<ui::Button>(ui::Rect{320, 180, 80, 24}, "OK"), "settingsOK");
  for (ui::Button* b : {settings->oResetButton, settings->oOKButton}) {
    b->setTarget(settings.get());
    b->setAction("actEvent:");
  }
  PluginData data{};
  data.PPD = ppd_;
  data.ZTSession = session();
  ASSERT_TRUE(settings->initialize(&data));
  EXPECT_FALSE(settings->oReadCommunityEditText->isHidden());
  dev_->SetSubWindow(settings.get(), zt::kSubWindowSnmp);

  // Through the device dialog's button: the address shown, a new community typed and kept.
  runDialog([&] {
    // The whole sequence is queued up front, because the settings window runs inside the button's
    // action. The reset comes before the typing, so the field starts from its reset state and the
    // typed text is what OK stores.
    script().enqueue("press reset; type community 0 0 private; press settingsOK");
    dev_->actEvent(dev_->oDevwAcquireInfoButton);
  });
  EXPECT_EQ(settings->oURLValueLabelText->stringValue()->utf8(), uriOf(*agent_));
  EXPECT_EQ(settings->oIPValueLabelText->stringValue()->utf8(), "127.0.0.1:" + std::to_string(agent_->port()));
  EXPECT_FALSE(settings->oIPTitleLabelText->isHidden());
  cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session());
  ASSERT_TRUE(admin && admin->getAs<cf::String>("AcquireCommunity"));
  // Two halves of one check: the admin plist must not hold the typed text as it stands, and the
  // copy function must still give exactly that text back.
  EXPECT_NE(admin->getAs<cf::String>("AcquireCommunity")->utf8(), "private");
  ASSERT_TRUE(MyCopyCommunityKeyArgument(session()));
  EXPECT_EQ(MyCopyCommunityKeyArgument(session())->utf8(), "private");

  // Opened again it shows the stored community; a plain field for it is never shown.
  settings->oReadCommunityEditText->setStringValue(cf::str("").get());
  script().press("settingsOK");
  settings->WindowOpen(nullptr, &dev_->mDeviceInfo, nullptr);
  EXPECT_EQ(settings->oReadCommunityEditText->stringValue()->utf8(), "private");
  auto plain = cf::make<zt::SettingDlg>();
  plain->oReadCommunityEditText = add(*plain, cf::make<ui::TextField>(ui::Rect{100, 80, 200, 22}), "community");
  plain->initialize(&data);
  // The expected value is asked of the driver instead of being fixed: an ordinary text field must
  // be hidden exactly when the community entry counts as an encryption target.
  EXPECT_EQ(plain->oReadCommunityEditText->isHidden(),
            PDECoreIsEncryptionTargetArgument(cf::str("AcquireCommunity").get(), session()));
  settings->terminate();
  plain->terminate();
}

TEST_F(DeviceDialogs, TheFrameworkDescriptionGivesTheMainFrameItsDialogs) {
  // The classes are registered before baseView loads the description, which creates the dialogs by
  // class. The resources are copied into the test's plug-in bundle for the same reason, before the
  // bundle is given to the core object.
  rt::registerUIClasses(rt::Registry::shared());
  zt::registerCorePDEClasses(rt::Registry::shared());
  zt::registerDeviceDialogClasses(rt::Registry::shared());
  openAt(uriOf(*agent_));
  std::filesystem::copy(std::filesystem::path(ZT_SOURCE_DIR) / "src/preview/Resources",
                        root_.path() + "/Orbita.plugin/Contents/Resources",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  auto core = cf::make<zt::CorePDE>();
  core->setBundle(bundle_.get());
  zt::MainFrame* frame = core->baseView();
  ASSERT_TRUE(frame) << core->loadError().message;
  // The outlets are typed more generally than the dialogs, so the casts show that the description
  // created the right class for each one, and the next check that their controls were connected as
  // well.
  auto* dev = dynamic_cast<zt::DeviceInfoDlg*>(core->oDeviceView.get());
  auto* ver = dynamic_cast<zt::VersionDlg*>(core->oVersionView.get());
  ASSERT_TRUE(dev && ver && dynamic_cast<zt::WaitingDlg*>(core->oWaitingWindow.get()) &&
              dynamic_cast<zt::SettingDlg*>(core->oSnmpWindow.get()));
  ASSERT_TRUE(dev->oDevwOptDataBrowser && dev->oDevwOKButton && ver->oDevwVerOkButton);

  PluginData data{};
  ASSERT_EQ(GetPPDReference(session(), &data.PPD), 0);
  data.ZTSession = session();
  data.PluginBundle = bundle_.get();
  frame->initialize(&data, &ctx_->coreContext.mainFrame.mainFrameCTable);
  // The version dialog from the dialog's button, then OK; the list shows the installable options.
  script().enqueue("press Version...; press OK; press OK");
  ASSERT_TRUE(dev->WindowOpen(nullptr, nullptr));
  EXPECT_EQ(ver->oDevwVerPkgVersionNumberText->stringValue()->utf8(), "3.1.0");
  EXPECT_GT(dev->numberOfRowsInTableView(dev->oDevwOptDataBrowser), 0);
  // The description's columns are the ones the list fills: each row shows its option and value.
  ui::TableView* list = dev->oDevwOptDataBrowser;
  for (const char* column : {"cate", "opva"}) {
    SCOPED_TRACE(column);
    ui::TableColumn* c = list->tableColumnWithIdentifier(column);
    ASSERT_TRUE(c);
    cf::Ref<cf::Object> value = dev->tableViewObjectValueForTableColumnRow(list, c, 0);
    auto* text = cf::dyn<cf::String>(value.get());
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->empty());
  }
  EXPECT_TRUE(dev->oDevwOptionInfoButton->isEnabled());
  // The reference was taken into a local structure and the fixture's ppd_ is still null, so
  // TearDown would not free it.
  FreePPDReference(data.PPD);
  core->finalize();
}

}  // namespace
