// The sample driver's four panels, loaded from its plug-in folder by the simulated host print
// dialog and driven as a user drives them: one panel at a time behind the panel pop-up, PPD
// conflicts and rule grey-outs across panels with their hints, sub-windows, secrets and page
// lists.
#include <gtest/gtest.h>

#include "host/print_buttons.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "printcore/cups_ppd.h"

#include "../host/driver_root.h"
#include "cf/number.h"
#include "cf/string.h"
#include "host/host_dialog.h"
#include "host/cups_server.h"
#include "host/panel_host.h"
#include "host/print_buttons.h"
#include "printcore/page_format.h"
#include "printcore/print_settings.h"
#include "runtime/bundle.h"
#include "ui/application.h"
#include "ui/outline_view.h"
#include "ui/popup_button.h"
#include "ui/scripted_input.h"
#include "ui/text_field.h"
#include "ui/view.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

class SamplePanels : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Application::shared().reset();
    ui::Application::shared().setReaperTimeout(5);
    rt::setPreferredLanguages({"en"});
    prefs_ = root_.path() + "/prefs";
    fs::create_directories(prefs_);
    fs::create_directories(root_.path() + "/Library/Preferences");
    ::setenv("ZT_USER_PREFERENCES_DIR", prefs_.c_str(), 1);
  }
  void TearDown() override {
    set_.reset();
    dialog_.reset();
    ui::Application::shared().reset();
    ::unsetenv("ZT_USER_PREFERENCES_DIR");
  }
  // installed: an installable option of the PPD as the administrator set it, or null.
  void open(const char* queue, const char* installed = nullptr, const char* choice = nullptr) {
    std::string error;
    dialog_ = host::Dialog::open(queue, error);
    ASSERT_TRUE(dialog_) << error;
    if (installed) ppdMarkOption(dialog_->ppd(), installed, choice);
    set_ = host::PanelSet::open(*dialog_, host::PanelSet::bundlesIn(ZT_PLUGIN_FOLDER), error);
    ASSERT_TRUE(set_) << error;
  }
  void run(const std::string& script) {
    std::string error;
    ASSERT_TRUE(set_->runScript(script, error)) << script << ": " << error;
  }
  std::string setting(const std::string& key) {
    cf::Object* v = dialog_->printSettings()->value(key);
    if (auto* s = cf::dyn<cf::String>(v)) return s->utf8();
    return v ? "<other>" : "<none>";
  }
  ui::View* control(const char* id) { return set_->window()->contentView()->viewWithIdentifier(id); }
  bool enabled(const char* id) {
    ui::View* v = control(id);
    return v && v->isEnabled();
  }
  bool itemEnabled(const char* popup, const char* title) {
    auto* p = dynamic_cast<ui::PopUpButton*>(control(popup));
    ui::MenuItem* item = p ? p->itemWithTitle(title) : nullptr;
    return item && item->isEnabled();
  }
  // Whether the window shows the text anywhere (the hint area is a text field of the frame).
  bool shows(const std::string& text) { return shows(set_->window()->contentView(), text); }
  static bool shows(ui::View* v, const std::string& text) {
    if (auto* f = dynamic_cast<ui::TextField*>(v); f && !f->isHiddenOrHasHiddenAncestor())
      if (cf::Ref<cf::String> s = f->stringValue(); s && s->utf8() == text) return true;
    for (auto& sub : v->subviews())
      if (shows(sub.get(), text)) return true;
    return false;
  }
  static std::string readAll(const fs::path& dir) {
    std::string all;
    for (auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        all += ss.str();
      }
    return all;
  }

  zttest::DriverRoot root_;
  std::string prefs_;
  std::unique_ptr<host::Dialog> dialog_;
  std::unique_ptr<host::PanelSet> set_;
};

TEST_F(SamplePanels, EveryBundleOfThePlugInFolderIsAPanelBehindThePopUp) {
  open("Orbita_71K_3");
  ASSERT_EQ(set_->count(), 4u);
  EXPECT_EQ(set_->popUp()->itemTitles(), (std::vector<std::string>{"Basic", "Finishing", "Layout", "Security"}));
  EXPECT_TRUE(control("PaperSource"));
  // The copies are the host's: the stepper sets them in the print settings.
  run("step Copies up; step Copies up");
  auto* copies = cf::dyn<cf::Number>(dialog_->printSettings()->value("com.apple.print.PrintSettings.PMCopies"));
  ASSERT_TRUE(copies);
  EXPECT_EQ(copies->doubleValue(), 3);
  auto* copiesText = dynamic_cast<ui::TextField*>(control("CopiesText"));
  ASSERT_TRUE(copiesText);
  EXPECT_EQ(copiesText->stringValue()->utf8(), "3");
  // Each panel in turn: its own controls in the window, the others' gone.
  for (auto [pane, id] : {std::pair{"Finishing", "Staple"}, {"Layout", "Duplex"}, {"security", "Password"}}) {
    run(std::string("pane ") + pane);
    EXPECT_TRUE(control(id)) << pane;
    EXPECT_FALSE(control("PaperSource")) << pane;
  }
  EXPECT_EQ(set_->panelName(set_->currentIndex()), "Security");
  std::string error;
  EXPECT_FALSE(set_->runScript("pane Nowhere", error));
  EXPECT_NE(error.find("Nowhere"), std::string::npos);
  EXPECT_TRUE(set_->save());
  EXPECT_TRUE(set_->shouldPrint());
  EXPECT_EQ(setting("ShouldPrintAllPDE"), "True");
}

TEST_F(SamplePanels, ThePrintButtonsStayBelowThePanelAcrossPanelSwitches) {
  open("Orbita_74K_3");
  ui::Window* w = set_->window();
  ui::View* panels = set_->popUp()->superview();
  cf::Ref<host::PrintButtons> buttons = host::PrintButtons::attach(w);
  ASSERT_TRUE(buttons);
  for (const char* pane : {"Finishing", "Layout", "Security", "Basic"}) {
    SCOPED_TRACE(pane);
    run(std::string("pane ") + pane);
    ui::View* root = w->contentView();
    ASSERT_NE(root, panels);
    ui::Rect set = panels->frame();
    EXPECT_EQ(root->frame().height, set.height + host::PrintButtons::kBarHeight);
    EXPECT_EQ(w->contentRect().height, root->frame().height);
    for (const char* id : {"Print", "Cancel"}) {
      ui::View* b = root->viewWithIdentifier(id);
      ASSERT_TRUE(b) << id;
      ui::Rect f = b->frame();
      EXPECT_GE(f.y, set.y + set.height) << id;
      EXPECT_LE(f.y + f.height, root->frame().height) << id;
      EXPECT_LE(f.x + f.width, root->frame().width) << id;
    }
  }
  w->setDelegate(nullptr);
}

TEST_F(SamplePanels, APPDConflictInOnePanelGreysTheOtherPanelsChoicesWithAHint) {
  open("Orbita_74K_3");
  // Transparency on Tray 1 is a conflict of the PPD: the other choice is greyed out.
  run("choose PaperSource \"Tray 1\"");
  EXPECT_FALSE(itemEnabled("MediaType", "Transparency"));
  EXPECT_TRUE(itemEnabled("MediaType", "Recycled"));
  run("choose PaperSource \"Auto Select\"; choose MediaType Transparency");
  EXPECT_EQ(setting("MediaType"), "Transparency");
  // It reaches the layout panel: both two-sided kinds are excluded, so the pop-up is greyed
  // out, and the rule file says why.
  run("pane Layout");
  EXPECT_FALSE(enabled("Duplex"));
  EXPECT_TRUE(shows("This paper type is printed 1-sided."));
  // And back: two-sided printing chosen on the layout panel greys out the film on the first.
  run("pane Basic; choose MediaType Plain; pane Layout; choose Duplex 2-Sided; pane Basic");
  EXPECT_EQ(setting("ZTDuplex"), "Double");
  EXPECT_FALSE(itemEnabled("MediaType", "Transparency"));
}

TEST_F(SamplePanels, ARuleGreysOutWhatIsNotInstalledWithItsHint) {
  struct Case {
    const char* queue;
    const char* finisher;  // the PPD's installed finisher, "" for its default (none)
    bool stapling;
  };
  for (const Case& c : {Case{"Orbita_74K_3", "", false}, Case{"Orbita_71K_3", "InnerFinisher", true}}) {
    SCOPED_TRACE(c.queue);
    open(c.queue, *c.finisher ? "Finisher" : nullptr, c.finisher);
    run("pane Finishing");
    EXPECT_EQ(enabled("Staple"), c.stapling);
    EXPECT_EQ(shows("Stapling needs a finisher."), !c.stapling);
    if (c.stapling) {
      run("toggle Staple");
      EXPECT_EQ(setting("StapleSet"), "True");
    }
    set_.reset();
    dialog_.reset();
  }
}

TEST_F(SamplePanels, TheHostTurningThePageReachesTheRuleOnItsOrientationThroughThePolling) {
  for (const char* queue : {"Orbita_71K_3", "Orbita_74K_3"}) {
    SCOPED_TRACE(queue);
    open(queue);
    auto* orientation = dynamic_cast<ui::PopUpButton*>(control("Orientation"));
    ASSERT_TRUE(orientation);
    EXPECT_EQ(orientation->indexOfSelectedItem(), 0);
    run("toggle Rotate180");
    EXPECT_EQ(setting("ZTRotate180"), "True");
    // The host turns the page: nothing changes in the panel until its next poll.
    run("orientation landscape");
    EXPECT_TRUE(enabled("Rotate180"));
    set_->current().tick();
    EXPECT_FALSE(enabled("Rotate180"));
    EXPECT_EQ(setting("ZTRotate180"), "False");
    EXPECT_TRUE(shows("Rotate 180\u00b0 turns portrait pages only."));
    EXPECT_EQ(orientation->indexOfSelectedItem(), 1);
    // Turned back, the next poll offers it again and the hint goes.
    run("orientation portrait");
    set_->current().tick();
    EXPECT_TRUE(enabled("Rotate180"));
    EXPECT_FALSE(shows("Rotate 180\u00b0 turns portrait pages only."));
    EXPECT_EQ(orientation->indexOfSelectedItem(), 0);
    // Reverse portrait is still a portrait page; the panel's own pop-up turns the page at once,
    // in the page format and in the print settings' copy the rule reads.
    for (auto [item, greyed] : {std::pair{"Reverse Portrait", false}, {"Reverse Landscape", true}}) {
      run(std::string("choose Orientation \"") + item + "\"");
      EXPECT_EQ(!enabled("Rotate180"), greyed) << item;
    }
    EXPECT_EQ(dialog_->pageFormat()->orientation(), pc::kPMReverseLandscape);
    auto* copy = cf::dyn<cf::Number>(dialog_->printSettings()->value(pc::kPMOrientationKey));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->int64Value(), pc::kPMReverseLandscape);
    // A refused script runs nothing, the host's part neither.
    for (const char* bad : {"toggle Rotate180; orientation sideways", "orientation portrait; toggle Rotate180; frobnicate"}) {
      std::string error;
      EXPECT_FALSE(set_->runScript(bad, error)) << bad;
      EXPECT_NE(error.find(std::string(bad).find("sideways") != std::string::npos ? "sideways" : "frobnicate"),
                std::string::npos)
          << error;
      EXPECT_EQ(setting("ZTRotate180"), "False") << bad;
      EXPECT_EQ(dialog_->pageFormat()->orientation(), pc::kPMReverseLandscape) << bad;
    }
    set_.reset();
    dialog_.reset();
  }
}

TEST_F(SamplePanels, OffsetNeedsTheFinisherAndReachesTheTicketAndTheJob) {
  for (const char* queue : {"Orbita_71K_3", "Orbita_74K_3"}) {
    SCOPED_TRACE(queue);
    open(queue);
    run("pane Finishing");
    EXPECT_FALSE(enabled("Offset")) << "no finisher installed";
    set_.reset();
    dialog_.reset();
    open(queue, "Finisher", "BookletFinisher");
    run("pane Finishing");
    EXPECT_TRUE(itemEnabled("OutputBin", "Booklet Tray"));
    run("toggle Offset");
    EXPECT_EQ(setting("ZTJobOffset"), "True");
    // The booklet tray does not shift.
    EXPECT_FALSE(itemEnabled("OutputBin", "Booklet Tray"));
    run("choose OutputBin \"Finisher Shift Tray\"");
    EXPECT_TRUE(set_->save());
    EXPECT_TRUE(set_->shouldPrint());
    const std::vector<host::jobopt::Option> options =
        host::jobOptionsFor(*dialog_->printSettings(), dialog_->pageFormat(), dialog_->ppd());
    auto has = [&](const std::string& name, const std::string& value) {
      return std::find(options.begin(), options.end(), host::jobopt::Option{name, value}) != options.end();
    };
    EXPECT_TRUE(has("ZTJobOffset", "True"));
    EXPECT_TRUE(has("zt-ZTJobOffset", "s:True"));
    EXPECT_TRUE(has("OutputBin", "ShiftTray"));
    set_.reset();
    dialog_.reset();
  }
}

TEST_F(SamplePanels, ADeviceDialogLeftOpenEndsWithItsPanel) {
  open("Orbita_71K_3");
  ui::Application& app = ui::Application::shared();
  // As a script that leaves dialogs open ends: Escape to the front one; one that stays is given
  // up and stays on screen.
  ui::Window* last = nullptr;
  std::function<void()> closeFront = [&] {
    ui::Window* w = app.modalWindow();
    if (w && w == last) {
      app.abortModal();
    } else {
      last = w;
      app.script().pressEscape();
    }
    app.setScriptDrainedHandler(closeFront);
  };
  app.setScriptDrainedHandler(closeFront);
  run("press \"Device Information...\"; press Wake-on-LAN...");
  app.setScriptDrainedHandler(nullptr);
  // Closing the print dialog brings the device dialog to the front once more, after its panel
  // has ended.
  set_->close(true);
  set_.reset();
}

// The outline of the detail view in the window, or null.
ui::OutlineView* outlineIn(ui::View* v) {
  if (auto* o = dynamic_cast<ui::OutlineView*>(v); o && !o->isHiddenOrHasHiddenAncestor()) return o;
  for (auto& s : v->subviews())
    if (ui::OutlineView* o = outlineIn(s.get())) return o;
  return nullptr;
}

TEST_F(SamplePanels, TheDetailViewListsThePaneAndItsSubWindows) {
  open("Orbita_74K_3");
  EXPECT_FALSE(outlineIn(set_->window()->contentView()));
  run("open CustomPaper; type Width 0 0 210; type Height 0 0 297; press OK; select ViewType 1 0");
  ui::OutlineView* outline = outlineIn(set_->window()->contentView());
  ASSERT_TRUE(outline);
  // The pane's entry with its seven settings, then the sub-window's with its two.
  ASSERT_EQ(outline->numberOfRows(), 1 + 7 + 1 + 2);
  auto cell = [&](const char* column, int64_t row) {
    cf::Ref<cf::Object> v = outline->outlineDataSource()->outlineViewObjectValueForTableColumnByItem(
        outline, outline->tableColumnWithIdentifier(column), outline->itemAtRow(row));
    auto* s = cf::dyn<cf::String>(v.get());
    return s ? s->utf8() : std::string("<none>");
  };
  EXPECT_EQ(cell("Label", 0), "Basic");
  EXPECT_EQ(cell("Label", 3), "Paper Source");
  EXPECT_EQ(cell("Label", 8), "Custom Paper Size");
  EXPECT_EQ(cell("Value", 9), "210");

  // The rows of disabled settings are greyed out: no finisher on this queue, no stapling.
  run("pane Finishing; select ViewType 1 0");
  outline = outlineIn(set_->window()->contentView());
  ASSERT_TRUE(outline);
  auto enabledRow = [&](int64_t row) {
    ui::TableColumn* column = outline->tableColumnWithIdentifier("Label");
    cf::Ref<ui::Cell> c = column->dataCell()->copyCell();
    c->setEnabled(true);
    outline->outlineDelegate()->outlineViewWillDisplayCellForTableColumnItem(outline, c.get(), column,
                                                                             outline->itemAtRow(row));
    return c->isEnabled();
  };
  EXPECT_EQ(cell("Label", 1), "Staple");
  EXPECT_FALSE(enabledRow(1));
  EXPECT_EQ(cell("Label", 2), "Staple Position");
  EXPECT_TRUE(enabledRow(2));
}

TEST_F(SamplePanels, SecretsAreStoredEncryptedOnly) {
  open("Orbita_71K_3");
  run("pane Security; type Password 0 0 4711; type UserName 0 0 alice; open AccountTrack; "
      "type SectionPassword 0 0 8150; press OK");
  // Typed text outlives a visit to another panel.
  run("pane Basic; pane Security");
  auto* typed = dynamic_cast<ui::TextField*>(control("UserName"));
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->stringValue()->utf8(), "alice");
  EXPECT_TRUE(set_->save());
  const std::string stored = setting("SecurePrintPassword");
  EXPECT_NE(stored, "<none>");
  EXPECT_EQ(stored.find("4711"), std::string::npos);
  EXPECT_EQ(setting("AuthUserName"), "616C696365");  // plain keys in the stored (hexadecimal) form
  EXPECT_NE(setting("SectionPassword"), "<none>");
  std::string ticket;
  for (const char* key : {"SecurePrintPassword", "SectionPassword"}) ticket += setting(key);
  for (const char* secret : {"4711", "8150", "34373131", "38313530"}) {
    EXPECT_EQ(ticket.find(secret), std::string::npos) << secret;
    EXPECT_EQ(readAll(prefs_).find(secret), std::string::npos) << secret;
  }
  // The panel shows it back masked, from the stored form.
  set_->current().restore();
  auto* field = dynamic_cast<ui::TextField*>(control("Password"));
  ASSERT_TRUE(field);
  EXPECT_EQ(field->stringValue()->utf8(), "4711");
}

TEST_F(SamplePanels, SubWindowsAndPageListsRefuseWhatTheirRulesRefuse) {
  open("Orbita_71K_3");
  // Out of the custom paper limits: OK explains and stays; Cancel keeps nothing.
  run("open CustomPaper; type Width 0 0 2000; press OK; answer 1; press Cancel");
  EXPECT_EQ(setting("CustomPaperWidth"), "<none>");
  run("open CustomPaper; type Width 0 0 210; type Height 0 0 297; press OK");
  EXPECT_EQ(setting("CustomPaperWidth"), "323130");
  EXPECT_EQ(setting("CustomPaperHeight"), "323937");
  // A list left unfinished is refused with a message when the field is ended; the last accepted
  // list comes back.
  run("pane Security; type Pages 0 0 \"1-3,8\"; return");
  run("type Pages 5 0 \",2-\"; return; answer 1");
  auto* pages = dynamic_cast<ui::TextField*>(control("Pages"));
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->stringValue()->utf8(), "1-3,8");
  EXPECT_TRUE(set_->save());
  EXPECT_EQ(setting("PrintPages"), "312D332C38");
  std::string error;
  EXPECT_FALSE(set_->runScript("answer 1", error)) << "no alert is left open";
}

}  // namespace
