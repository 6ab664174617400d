// The sample bundle loaded by the simulated host print dialog and driven through the panel
// protocol on the sample driver: panes, scripted input, save, summary and the print check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../host/driver_root.h"
#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/string.h"
#include "host/host_dialog.h"
#include "host/panel_host.h"
#include "printcore/print_settings.h"
#include "runtime/bundle.h"
#include "sys/system.h"
#include "ui/application.h"
#include "ui/text_field.h"
#include "ui/window.h"

namespace {

// Opens one dialog on a queue and one panel host on that dialog for each test, but does not show
// the panel: a test calls show() itself before it drives the pane. Tests then act through the host
// and read the result from the dialog's print settings.
class OrbitaBundle : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application object is shared by all tests of the process, so it is reset before and
    // after each one; windows or failures of an earlier test would otherwise leak into the next.
    ui::Application::shared().reset();
    ui::Application::shared().setReaperTimeout(5);
    rt::setPreferredLanguages({"en"});
    prefs_ = root_.path() + "/prefs";
    std::filesystem::create_directories(prefs_);
    std::filesystem::create_directories(root_.path() + "/Library/Preferences");
    ::setenv("ZT_USER_PREFERENCES_DIR", prefs_.c_str(), 1);
    std::string error;
    dialog_ = host::Dialog::open("Orbita_71K_3", error);
    ASSERT_TRUE(dialog_) << error;
    host_ = host::PanelHost::open(*dialog_, ZT_ORBITA_BUNDLE, error);
    ASSERT_TRUE(host_) << error;
  }
  void TearDown() override {
    // The host was opened on the dialog, so it goes first, and the application is reset once both
    // are gone.
    host_.reset();
    dialog_.reset();
    ui::Application::shared().reset();
    ::unsetenv("ZT_USER_PREFERENCES_DIR");
  }
  std::string setting(const std::string& key) {
    cf::Object* v = dialog_->printSettings()->value(key);
    if (auto* s = cf::dyn<cf::String>(v)) return s->utf8();
    return v ? "<other>" : "<none>";
  }

  zttest::DriverRoot root_;
  std::string prefs_;
  std::unique_ptr<host::Dialog> dialog_;
  std::unique_ptr<host::PanelHost> host_;
};

TEST_F(OrbitaBundle, ShowsItsMainPaneInsideTheFrame) {
  ASSERT_TRUE(host_->show());
  ui::Window* w = host_->window();
  ASSERT_TRUE(w->contentView());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(host_->panel().panelName()->utf8(), "Orbita Features");
  EXPECT_EQ(setting("ShouldPrintAllPDE"), "False");
}

TEST_F(OrbitaBundle, ScriptedChoicesReachTheTicketAndTheSummary) {
  ASSERT_TRUE(host_->show());
  std::string error;
  ASSERT_TRUE(host_->runScript("choose Duplex 1", error)) << error;
  // The choice is in the ticket at once, before any poll or save.
  EXPECT_EQ(setting("ZTDuplex"), "Double");
  host_->tick();
  EXPECT_TRUE(host_->save());
  EXPECT_EQ(setting("IsPresetCustom"), "True");

  cf::Ref<cf::Dictionary> summary = host_->summary();
  ASSERT_TRUE(summary);
  auto* order = cf::dyn<cf::Array>(summary->get("Summary Display Order"));
  ASSERT_TRUE(order);
  EXPECT_GT(order->count(), 0);

  EXPECT_TRUE(host_->shouldPrint());
  // The same key is "False" right after show(); the print check has turned it.
  EXPECT_EQ(setting("ShouldPrintAllPDE"), "True");
  EXPECT_NE(setting("jp.zt-ORBITA.printers.loginName"), "<none>");
}

TEST_F(OrbitaBundle, APresetInTheTicketReachesThePaneOnRestore) {
  ASSERT_TRUE(host_->show());
  // The values are written straight into the ticket, behind the pane's back; restore() is what
  // makes the pane read them, and the summary then shows what it took over.
  dialog_->printSettings()->setValue("ZTDuplex", cf::String::create("Booklet"));
  dialog_->printSettings()->setValue("MediaType", cf::String::create("Recycled"));
  EXPECT_TRUE(host_->restore());
  cf::Ref<cf::Dictionary> summary = host_->summary();
  ASSERT_TRUE(summary);
  auto text = [&](const char* key) {
    auto* s = cf::dyn<cf::String>(summary->get(key));
    return s ? s->utf8() : "<none>";
  };
  EXPECT_EQ(text("Print Type"), "Booklet");
  EXPECT_EQ(text("Paper Type"), "Recycled");
  // Another panel's change of an option the pane shows.
  host_->optionChanged("ZTDuplex", "Single");
  EXPECT_TRUE(host_->save());
  // The preset had put "Booklet" here, so "Single" shows that the reported change was taken in and
  // outlived the save.
  EXPECT_EQ(setting("ZTDuplex"), "Single");
}

TEST_F(OrbitaBundle, AScriptNamingNoControlFails) {
  ASSERT_TRUE(host_->show());
  std::string error;
  EXPECT_FALSE(host_->runScript("choose NoSuchPopup 1", error));
  EXPECT_FALSE(error.empty());
  // Drops the failures recorded by the first script, so that the second result stands on its own.
  // The first names a known action on an unknown control, the second an unknown action.
  ui::Application::shared().clearFailures();
  EXPECT_FALSE(host_->runScript("frobnicate", error));
}

TEST(OrbitaBundleOpen, AMissingBundleIsAnError) {
  zttest::DriverRoot root;
  std::string error;
  // An empty queue name still opens a dialog, so the failure below is down to the bundle alone.
  auto dialog = host::Dialog::open("", error);
  ASSERT_TRUE(dialog) << error;
  EXPECT_FALSE(host::PanelHost::open(*dialog, root.path() + "/NoSuch.plugin", error));
  EXPECT_FALSE(error.empty());
}

// The texts of the view tree, joined.
std::string textsOf(const ui::View* v) {
  std::string out;
  // Only text fields contribute, each text followed by a line break; a view comes before its
  // subviews.
  if (auto* f = dynamic_cast<const ui::TextField*>(v))
    if (cf::Ref<cf::String> s = f->stringValue()) out += s->utf8() + "\n";
  for (const auto& sub : v->subviews()) out += textsOf(sub.get());
  return out;
}

// A panel that cannot be built is no panel: the host refuses it with the panel's reason and
// shows that reason in an alert on its print window.
TEST(OrbitaBundleOpen, APanelThatCannotBeBuiltIsRefusedWithAnAlert) {
  ui::Application::shared().reset();
  zttest::DriverRoot root;
  const std::string custom = "/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.plist";
  std::string text = root.read(custom);
  // 20 is the length of the replaced key element: 5 for the opening tag, 9 for the name and 6 for
  // the closing tag.
  text.replace(text.find("<key>OrbitaPDE</key>"), 20, "<key>Renamed</key>");
  root.write(custom, text);
  std::vector<std::string> logged;
  sys::setLogSink([&](const std::string& l) { logged.push_back(l); });
  std::string error;
  auto dialog = host::Dialog::open("", error);
  ASSERT_TRUE(dialog) << error;
  cf::Ref<ui::Window> alertWindow;
  EXPECT_FALSE(host::PanelHost::open(*dialog, ZT_ORBITA_BUNDLE, error, &alertWindow));
  // The sink refers to the local vector, so it is taken out before the vector goes. Exactly one
  // line was logged meanwhile, the same text as the returned error.
  sys::setLogSink({});
  EXPECT_NE(error.find("PDECustomize.plist: no section \"OrbitaPDE\" for the plug-in"), std::string::npos) << error;
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], error);
  ASSERT_TRUE(alertWindow);
  ASSERT_TRUE(alertWindow->attachedSheet());
  EXPECT_NE(textsOf(alertWindow->attachedSheet()->contentView()).find("PDECustomize.plist: no section"),
            std::string::npos);
  // Lets go of the alert's window before the application is reset.
  alertWindow = nullptr;
  ui::Application::shared().reset();
}

}  // namespace
