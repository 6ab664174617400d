/*
 * Runs the Wake-on-LAN dialog through its modal session without a user. Most tests build the
 * dialog and its waiting sheet by hand, queue a block that acts inside the modal run, press
 * buttons by calling actEvent, and then compare controls, alerts and the stored administrator
 * settings. Reading from the printer goes through a worker that talks to an SNMP agent or to a
 * silent socket while the sheet is up. Printing is checked without opening the dialog, and the
 * last test loads the dialog from the framework's description instead.
 */
#include "devdlg/wol_dialog.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/control_table.h"
#include "device_fixture.h"
#include "preview/core_pde.h"
#include "runtime/ui_classes.h"
#include "snmp_agent.h"
#include "store/preferences.h"
#include "store/print_settings.h"
#include "text/text_field.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/text_field.h"

namespace {

using zttest::SnmpAgent;

constexpr const char* kWolOID = "1.3.6.1.4.1.32473.71.1.1.0";
constexpr const char* kMacOID = "1.3.6.1.4.1.32473.71.1.2.1.0";

class WolDialog : public zttest::DeviceTest {
 protected:
  // The dialogs are ended first, then the workers are waited for, and only then is the PPD
  // released that initialize() was given. The null checks serve tests that never built the dialogs
  // or have already let them go.
  void TearDown() override {
    if (dlg_) dlg_->terminate();
    if (wait_) wait_->terminate();
    EXPECT_TRUE(ui::Application::shared().waitForWorkers(5));
    if (ppd_) FreePPDReference(ppd_);
    DeviceTest::TearDown();
  }

  // The returned pointer does not own the view: it is good only while the window's content view
  // keeps it.
  template <class T>
  T* add(ui::Window& w, cf::Ref<T> v, const char* id) {
    v->setIdentifier(id);
    w.contentView()->addSubview(v.get());
    return v.get();
  }

  // The printer answers its Wake-on-LAN setting (1 on, 2 off) and its MAC address.
  void startAgent(const char* wol) {
    // Call before makeDialog(), which opens the queue and so needs the agent's address and the
    // edited entry. A failed ASSERT here leaves this helper only, not the test.
    SnmpAgent::isolateClients(agent_.folder() + "/client");
    std::string error;
    ASSERT_TRUE(agent_.start("public", {{kWolOID, "integer", wol}, {kMacOID, "octet_str", "0x001b63a40cff"}}, error))
        << error;
    setMibEntry("MacAddress", dict({{"Enable", cf::Ref<cf::Object>(cf::Boolean::get(true))},
                                    {"OID", cf::Array::create({cf::str(kMacOID)})}}));
  }

  void makeDialog(const std::string& uri = "lpd://127.0.0.1/q") {
    openAt(uri);
    ASSERT_EQ(GetPPDReference(session(), &ppd_), 0);
    wait_ = cf::make<zt::WaitingDlg>();
    wait_->outTxtLabel = add(*wait_, cf::make<ui::TextField>(ui::Rect{10, 10, 300, 20}), "waitText");
    wait_->outCancelButton = add(*wait_, cf::make<ui::Button>(ui::Rect{260, 60, 80, 24}, "Cancel"), "waitCancel");
    wait_->outCancelButton->setTarget(wait_.get());
    wait_->outCancelButton->setAction("actEvent:");
    wait_->initWindow(session());

    dlg_ = cf::make<zt::WakeOnLanDlg>();
    auto& d = *dlg_;
    d.oWoLEnable = add(d, cf::make<ui::Button>(ui::Rect{10, 10, 200, 20}, "Wake-on-LAN"), "enable");
    d.oWoLEnable->setButtonType(ui::ButtonType::Switch);
    d.oWoLDestMacAddrTitle = add(d, cf::make<ui::TextField>(ui::Rect{10, 40, 100, 20}), "macTitle");
    d.oWoLDestMacAddr = add(d, cf::make<ui::TextField>(ui::Rect{120, 40, 200, 20}), "mac");
    d.oWoLMessageText = add(d, cf::make<ui::TextField>(ui::Rect{10, 100, 400, 20}), "message");
    d.oWoLMessageIcon = add(d, cf::make<ui::ImageView>(ui::Rect{420, 100, 20, 20}), "icon");
    const std::pair<ui::Button* zt::WakeOnLanDlg::*, const char*> buttons[] = {
        {&zt::WakeOnLanDlg::oWoLAcquireDestMacAddrButton, "acquire"}, {&zt::WakeOnLanDlg::oWoLResetButton, "reset"},
        {&zt::WakeOnLanDlg::oWoLCancelButton, "cancel"}, {&zt::WakeOnLanDlg::oWoLOKButton, "ok"}};
    for (const auto& [field, id] : buttons) {
      d.*field = add(d, cf::make<ui::Button>(ui::Rect{10, 200, 80, 24}, id), id);
      (d.*field)->setTarget(dlg_.get());
      (d.*field)->setAction("actEvent:");
    }
    PluginData data{};
    data.PPD = ppd_;
    data.ZTSession = session();
    data.PluginBundle = bundle_.get();
    ASSERT_TRUE(d.initialize(&data));
    d.SetSubWindow(wait_.get(), 4);
  }

  // Opens the dialog; `during` runs inside its modal run and must close it (or leave it to Cancel).
  void runDialog(std::function<void()> during) {
    // WindowOpen does not return until the dialog closes, so the block is queued beforehand, in
    // the mode of the modal run. Results must be copied to variables inside `during`, because the
    // fallback Cancel closes the dialog right after it; without that Cancel a test that leaves it
    // open would never return.
    auto* d = dlg_.get();
    ui::Application::shared().performOnMainThread(
        [d, during] {
          during();
          if (d->isVisible()) d->actEvent(d->oWoLCancelButton);
        },
        ui::kModalPanelMode);
    ASSERT_TRUE(d->WindowOpen(nullptr, nullptr));
  }

  // Reads the stored settings afresh, so it shows what was saved and not what the dialog displays.
  // "(none)" covers a missing key as well as a value that is not a string.
  std::string adminString(const char* key) {
    cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session());
    cf::String* s = admin->getAs<cf::String>(key);
    return s ? s->utf8() : "(none)";
  }
  std::string text(ui::TextField* f) { return f->stringValue()->utf8(); }
  std::string alertText() { return dlg_->lastAlert() ? dlg_->lastAlert()->messageText() : "(none)"; }
  std::string core(const char* key) {
    return ZTCopyLocalizedStringFromTableInBundle(session(), cf::str(key).get(), cf::str("Core").get())->utf8();
  }

  SnmpAgent agent_;
  ppd_file_t* ppd_ = nullptr;
  cf::Ref<zt::WakeOnLanDlg> dlg_;
  cf::Ref<zt::WaitingDlg> wait_;
};

TEST_F(WolDialog, OpensWithTheStoredSettingsAndEnablesTheAddressOnlyWhileSwitchedOn) {
  makeDialog();
  // Written after initialize(), so the values can reach the controls only when the dialog opens.
  writeAdmin({{"WoLEnable", cf::str("true")}, {"DestMacAddr", cf::str("00:1b:63:a4:0c:ff")}});
  // Each flag starts at the opposite of what is expected, so a block that never runs makes the
  // test fail.
  bool on = false, macEnabled = false, macEnabledOff = true, hintIcon = false;
  std::string mac, hint;
  runDialog([&] {
    on = dlg_->oWoLEnable->state() != 0;
    mac = text(dlg_->oWoLDestMacAddr);
    hint = text(dlg_->oWoLMessageText);
    hintIcon = dlg_->oWoLMessageIcon->image() != nullptr;  // the driver's own "Hint" icon
    macEnabled = dlg_->oWoLDestMacAddr->isEnabled();
    dlg_->oWoLEnable->setState(0);
    dlg_->actEvent(dlg_->oWoLEnable);
    macEnabledOff = dlg_->oWoLDestMacAddr->isEnabled();
  });
  EXPECT_TRUE(on);
  EXPECT_EQ(mac, "00:1b:63:a4:0c:ff");
  EXPECT_EQ(hint, core("MacAddressHintMessage"));
  EXPECT_TRUE(hintIcon);
  EXPECT_TRUE(macEnabled);
  EXPECT_FALSE(macEnabledOff);
  // Cancel saved nothing.
  EXPECT_EQ(adminString("WoLEnable"), "true");
}

TEST_F(WolDialog, OkValidatesOnlyWhileSwitchedOnAndSavesTheNormalisedAddress) {
  struct Case {
    bool on;
    const char* typed;
    const char* alert;  // null: saved and closed
    const char* savedMac;
    const char* savedEnable;
  };
  // While on, the text is normalised before it is checked, which is why one-digit groups pass;
  // five groups or nothing raise an alert and save nothing. While off, the text is saved as typed
  // without a check.
  const Case cases[] = {
      {true, "0:1B:63:A4:C:FF", nullptr, "00:1b:63:a4:0c:ff", "True"},
      {true, "00:1b:63:a4:0c", "MacAddressInvalidAlert", "(none)", "(none)"},
      {true, "", "MacAddressNoInputAlert", "(none)", "(none)"},
      {false, "not a mac", nullptr, "not a mac", "False"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    makeDialog();
    // An earlier row may have saved settings, and the rejected rows expect to find none.
    ASSERT_TRUE(WriteAdminPlistDictionaryArgument(session(), cf::MutableDictionary::create({}).get()));
    bool stayedOpen = false, delegateIsDialog = false;
    std::string fieldAfter;
    runDialog([&] {
      dlg_->oWoLEnable->setState(c.on ? 1 : 0);
      dlg_->oWoLDestMacAddr->setStringValue(cf::str(c.typed).get());
      dlg_->actEvent(dlg_->oWoLOKButton);
      // Read before runDialog's fallback Cancel closes a dialog that OK left open.
      stayedOpen = dlg_->isVisible();
      fieldAfter = text(dlg_->oWoLDestMacAddr);
      delegateIsDialog = ui::Application::shared().delegate() == dlg_.get();
    });
    EXPECT_EQ(stayedOpen, c.alert != nullptr);
    EXPECT_EQ(delegateIsDialog, c.alert != nullptr);
    if (c.alert) {
      EXPECT_EQ(alertText(), core(c.alert));
      EXPECT_EQ(fieldAfter, "");
    }
    EXPECT_EQ(adminString("DestMacAddr"), c.savedMac);
    EXPECT_EQ(adminString("WoLEnable"), c.savedEnable);
    // makeDialog() overwrites these members, so a row gives back what it took; the nulls keep
    // TearDown from doing it twice.
    dlg_->terminate();
    dlg_ = nullptr;
    wait_->terminate();
    wait_ = nullptr;
    FreePPDReference(ppd_);
    ppd_ = nullptr;
  }
}

TEST_F(WolDialog, PrintingCopiesTheAdministratorSettingsIntoTheTicket) {
  makeDialog();
  pc::PMPrintSettings settings = nullptr;
  ASSERT_EQ(ZTGetPrintSettings(session(), &settings), 0);
  auto item = [&](const char* key) {
    cf::String* v = nullptr;
    return ZTPrintSettingsGetString(settings, cf::str(key).get(), &v) == 0 && v ? v->utf8() : std::string("(none)");
  };
  // The dialog is never opened here: shouldPrint reads the stored settings. With none stored the
  // ticket gets an explicit "False" and no address, and the second call replaces that in the same
  // settings object.
  EXPECT_EQ(dlg_->shouldPrint(), std::optional<bool>(true));
  EXPECT_EQ(item("WoLEnable"), "False");
  EXPECT_EQ(item("DestMacAddr"), "(none)");

  writeAdmin({{"WoLEnable", cf::str("True")}, {"DestMacAddr", cf::str("00:1b:63:a4:0c:ff")}});
  EXPECT_EQ(dlg_->shouldPrint(), std::optional<bool>(true));
  EXPECT_EQ(item("WoLEnable"), "True");
  EXPECT_EQ(item("DestMacAddr"), "00:1b:63:a4:0c:ff");
}

TEST_F(WolDialog, ReadsTheAddressFromThePrinterOnTheWorker) {
  startAgent("1");
  makeDialog("lpd://" + agent_.address() + "/q");
  bool on = false, sheetDuring = false;
  std::string mac;
  runDialog([&] {
    // Queued before the button is pressed, because actEvent returns only after the read is over;
    // the block then runs while the sheet is up.
    ui::Application::shared().performOnMainThread([&] { sheetDuring = wait_->isSheet(); }, ui::kModalPanelMode);
    dlg_->actEvent(dlg_->oWoLAcquireDestMacAddrButton);
    on = dlg_->oWoLEnable->state() != 0;
    mac = text(dlg_->oWoLDestMacAddr);
  });
  EXPECT_TRUE(sheetDuring);
  EXPECT_FALSE(wait_->isSheet());
  EXPECT_TRUE(on);
  EXPECT_EQ(mac, "00:1b:63:a4:0c:ff");
  EXPECT_EQ(dlg_->mCancel.load(), zt::kDeviceWorkerFinished);
}

TEST_F(WolDialog, PrinterWithWakeOnLanOffSwitchesTheBoxOffAndWarns) {
  startAgent("2");
  makeDialog("lpd://" + agent_.address() + "/q");
  bool on = true;
  std::string alert;
  runDialog([&] {
    // Switched on first, so that only the printer's answer 2 can turn it off.
    dlg_->oWoLEnable->setState(1);
    dlg_->actEvent(dlg_->oWoLAcquireDestMacAddrButton);
    on = dlg_->oWoLEnable->state() != 0;
    alert = alertText();
  });
  EXPECT_FALSE(on);
  EXPECT_EQ(alert, core("WakeupNotSettingMessage"));
  EXPECT_EQ(dlg_->mIsDispWakeupNotSettingMessage.load(), 0);
}

TEST_F(WolDialog, CancelEndsTheReadWithTheBoxAndAddressAsTheyWere) {
  // A port that takes the requests and never answers.
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  // The port stays 0, so bind picks a free one and getsockname reads it back for the URI.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  makeDialog("lpd://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/q");
  writeAdmin({{"WoLEnable", cf::str("True")}, {"DestMacAddr", cf::str("00:11:22:aa:bb:cc")}});
  bool on = false;
  std::string mac;
  runDialog([&] {
    script().press("waitCancel");
    dlg_->actEvent(dlg_->oWoLAcquireDestMacAddrButton);
    on = dlg_->oWoLEnable->state() != 0;
    mac = text(dlg_->oWoLDestMacAddr);
  });
  ::close(fd);
  // The same end value as after a successful read: it says that the worker is done, not how it
  // went, so the box and address are checked too.
  EXPECT_EQ(dlg_->mCancel.load(), zt::kDeviceWorkerFinished);
  EXPECT_FALSE(wait_->isSheet());
  EXPECT_TRUE(on);
  EXPECT_EQ(mac, "00:11:22:aa:bb:cc");
}

TEST_F(WolDialog, TheFrameworkDescriptionGivesTheDialogWithItsControls) {
  // The class names in the description can be resolved only once they are registered, so this
  // comes before baseView() loads it.
  rt::registerUIClasses(rt::Registry::shared());
  zt::registerCorePDEClasses(rt::Registry::shared());
  zt::registerDeviceDialogClasses(rt::Registry::shared());
  openAt("lpd://127.0.0.1/q");
  std::filesystem::copy(std::filesystem::path(ZT_SOURCE_DIR) / "src/preview/Resources",
                        root_.path() + "/Orbita.plugin/Contents/Resources",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  auto core = cf::make<zt::CorePDE>();
  core->setBundle(bundle_.get());
  ASSERT_TRUE(core->baseView()) << core->loadError().message;
  auto* wol = dynamic_cast<zt::WakeOnLanDlg*>(core->oWoLWindow.get());
  ASSERT_TRUE(wol);
  ASSERT_TRUE(wol->oWoLEnable && wol->oWoLDestMacAddr && wol->oWoLOKButton && wol->oWoLCancelButton &&
              wol->oWoLAcquireDestMacAddrButton && wol->oWoLMessageText);
  EXPECT_EQ(wol->oWoLEnable->buttonType(), ui::ButtonType::Switch);
  // This test has its own PPD reference and leaves dlg_, wait_ and ppd_ null, so it cleans up
  // itself and TearDown finds nothing to end.
  PluginData data{};
  ASSERT_EQ(GetPPDReference(session(), &data.PPD), 0);
  data.ZTSession = session();
  data.PluginBundle = bundle_.get();
  ASSERT_TRUE(wol->initialize(&data));
  // The sample customisation switches Wake-on-LAN off by default and gives the address a rule.
  EXPECT_EQ(wol->oWoLEnable->state(), 0);
  PDEControlData* mac = PDEControlDataGetByID(wol->controlTable(), zt::kWoLDestMacAddrID);
  ASSERT_TRUE(mac && PDEControlDataTextInfo(mac));
  // Only the framework's text field can hold the rule's characters.
  EXPECT_TRUE(dynamic_cast<zt::ZTTextField*>(wol->oWoLDestMacAddr));
  // The dialog was reached through `core`, so it is ended before the PPD is freed and before
  // `core` is finalized.
  wol->terminate();
  FreePPDReference(data.PPD);
  core->finalize();
}

}  // namespace
