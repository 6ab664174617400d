// What the sample panels share: a main pane, sub-windows and a panel class, each driven by a
// table of its controls. A bundle names its classes and lists its controls in a Desc; the UI
// description connects every listed outlet. Compiled into each bundle on its own (the classes are
// registered under each bundle's names, so two bundles never share a class name).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "base/key_table.h"
#include "cf/number.h"
#include "cf/string.h"
#include "controls/control_kind.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "core/alerts.h"
#include "text/page_list.h"
#include "text/text_info.h"
#include "devdlg/device_dialogs.h"
#include "panel/bundle_helpers.h"
#include "panel/com_win.h"
#include "panel/detail_view.h"
#include "panel/pane_view.h"
#include "panel/panel.h"
#include "panel/plugin_entry.h"
#include "panel/sub_window.h"
#include "preview/core_pde.h"
#include "runtime/class_registry.h"
#include "runtime/ui_classes.h"
#include "store/print_settings.h"
#include "store/ticket.h"
#include "printcore/page_format.h"
#include "printcore/pm.h"
#include "text/text_field.h"
#include "diag/list_widgets.h"
#include "ui/outline_view.h"
#include "ui/popup_button.h"
#include "ui/scroll_view.h"
#include "ui/table_view.h"
#include "ui/view.h"

namespace orbita {

// One control of a pane or sub-window. ppd: the key is a PPD keyword, so the PPD's own
// constraints reach the control. label: the summary row's label key, or null for none.
struct ControlDesc {
  int16_t id;
  const char* outlet;
  uint32_t kind;
  const char* key;  // null: a push button
  bool ppd;
  const char* label;
};

// A sub-window of the panel: its group key (the customisation section and the name "open"
// takes) and the class the description makes.
struct SubWindowDesc {
  const char* groupKey;
  const char* className;
  const char* outlet;  // the panel's outlet
};

inline cf::Ref<cf::String> str(const char* s) { return s ? cf::String::create(s) : nullptr; }

// The record of an edit field takes the field's text (the engine writes records, not fields).
inline void takeFieldText(CTbl* table, cf::Object* sender) {
  auto* v = dynamic_cast<ui::View*>(sender);
  if (PDEControlData* r = v ? PDEControlDataGetByID(table, CTblGetID(table, v)) : nullptr) PDEControlDataUpdateSetting(r);
}

// The engine writes PPD choices only; text and secure fields (secret keys encrypted) and check
// boxes without a PPD option are the bundle's to store, in a pane and a sub-window alike.
inline void saveOwnFields(zt::ZTComWin* engine, pc::PrintSettings* store) {
  (void)zt::SpSaveTextFields(engine, store);
  (void)zt::SpSaveTicketCheckBoxes(engine, store);
}

// Fills the definitions of a table from the outlets the description connected.
inline std::vector<CTLDefinition> definitions(const std::vector<ControlDesc>& descs,
                                              const std::map<std::string, ui::View*>& outlets) {
  std::vector<CTLDefinition> defs;
  for (const ControlDesc& c : descs) {
    auto it = outlets.find(c.outlet);
    defs.push_back({c.id, it == outlets.end() ? nullptr : it->second, c.kind, str(c.key)});
  }
  defs.push_back({});
  return defs;
}

template <class Desc>
class TablePane final : public zt::ZTPaneView {
 public:
  TablePane() {
    registerAction("openSubWindow:", [this](cf::Object* sender) { openSubWindow(sender); });
    registerAction("stepCopies:", [this](cf::Object* sender) { stepCopies(sender); });
    registerAction("chooseOrientation:", [this](cf::Object* sender) { chooseOrientation(sender); });
    // Typed text reaches the ticket as it is typed; the whole field is checked when the user
    // ends it (the field's own action).
    registerAction("callTextDidChange:", [this](cf::Object* sender) {
      typing_ = true;
      takeFieldText(mmCTLtableRef, sender);
      actEvent(sender);
      typing_ = false;
    });
    for (const ControlDesc& c : Desc::controls())
      if (c.ppd && c.key) {
        KEYTABLE_UICST_PPD row{};
        std::strncpy(row.key, c.key, sizeof row.key - 1);
        row.controlID = c.id;
        keys_.push_back(row);
      }
    keys_.push_back(KEYTABLE_UICST_PPD{});
    for (const ControlDesc& c : Desc::controls())
      if (c.label) summary_.push_back({c.id, c.label, 0});
    summary_.push_back({0, nullptr, 0});
  }
  const char* className() const override { return Desc::kPane; }

  bool CMMakeCTLtable() override {
    std::vector<CTLDefinition> defs = definitions(Desc::controls(), outlets);
    SpInitControls(defs.data());
    return true;
  }
  bool CMSaveValues(pc::PrintSettings* store, int32_t /*type*/) override {
    saveOwnFields(mmComWin.get(), store);
    return true;
  }
  bool CMLoadValues(pc::PrintSettings* store, int32_t /*type*/, bool /*couldBePreset*/) override {
    (void)zt::SpLoadTextFields(mmComWin.get(), store);
    showCopies();
    showOrientation();
    return true;
  }
  // The host's values shown again after every update, also the one of the panel's polling
  // when the host changed them.
  bool CMPostUIUpdate() override {
    showCopies();
    showOrientation();
    return true;
  }
  std::optional<const SummaryTableEntry*> CMSummaryTable() override { return summary_.data(); }

  // The copies are the host's: the stepper sets them in the print settings, and the panel's
  // polling notices the change as it notices one the host made.
  void stepCopies(cf::Object* sender) {
    auto* stepper = dynamic_cast<ui::Control*>(sender);
    pc::PMPrintSettings settings = nullptr;
    if (!stepper || ZTGetPrintSettings(mmPluginData.ZTSession, &settings) != 0 || !settings) return;
    (void)pc::PMSetCopies(settings, static_cast<uint32_t>(std::max<int64_t>(1, stepper->integerValue())), false);
    showCopies();
  }
  void showCopies() {
    auto* stepper = dynamic_cast<ui::Control*>(viewWithIdentifier("Copies"));
    auto* text = dynamic_cast<ui::Control*>(viewWithIdentifier("CopiesText"));
    pc::PMPrintSettings settings = nullptr;
    uint32_t copies = 1;
    if (!stepper || ZTGetPrintSettings(mmPluginData.ZTSession, &settings) != 0 || !settings ||
        pc::PMGetCopies(settings, &copies) != 0)
      return;
    stepper->setIntegerValue(copies);
    if (text) text->setStringValue(cf::String::create(std::to_string(copies)).get());
  }
  // The orientation is the host's page format (item n is orientation n). The print settings
  // carry a copy of it, which rule conditions read and a page format rebuilt from the settings
  // takes: it is kept in step. The pane is brought up to date at once; the panel's polling
  // would notice the change at its next tick too.
  void chooseOrientation(cf::Object* sender) {
    auto* popup = dynamic_cast<ui::PopUpButton*>(sender);
    pc::PMPageFormat format = nullptr;
    const int64_t item = popup ? popup->indexOfSelectedItem() : -1;
    if (item < 0 || item >= pc::kPMReverseLandscape || ZTGetPageFormat(mmPluginData.ZTSession, &format) != 0 ||
        !format)
      return;
    const auto orientation = static_cast<pc::PMOrientation>(item + 1);
    if (pc::PMSetOrientation(format, orientation, false) != 0) return;
    pc::PMPrintSettings settings = nullptr;
    if (ZTGetPrintSettings(mmPluginData.ZTSession, &settings) == 0 && settings) {
      cf::Ref<cf::String> key = str(pc::kPMOrientationKey);
      cf::Ref<cf::Number> value = cf::Number::create(static_cast<int32_t>(orientation));
      (void)pc::PMPrintSettingsSetValue(settings, key.get(), value.get(), false);
    }
    (void)UIUpdate(true);
  }
  void showOrientation() {
    auto* popup = dynamic_cast<ui::PopUpButton*>(viewWithIdentifier("Orientation"));
    pc::PMPageFormat format = nullptr;
    pc::PMOrientation orientation = 0;
    if (!popup || ZTGetPageFormat(mmPluginData.ZTSession, &format) != 0 || !format ||
        pc::PMGetOrientation(format, &orientation) != 0 || orientation < pc::kPMPortrait ||
        orientation > pc::kPMReverseLandscape)
      return;
    popup->selectItemAtIndex(orientation - 1);
  }
  std::optional<cf::Ref<cf::String>> CMPanelName_UnLocalizedKey() override { return str("PanelName"); }
  std::optional<KEYTABLE_UICST_PPD*> CMPPDKeyTable(int32_t* outCount) override {
    if (outCount) *outCount = static_cast<int32_t>(keys_.size() - 1);
    return keys_.data();
  }
  bool CMSetSubWindow(cf::String* groupKey, zt::ZTSubWindow* window) override {
    if (!groupKey || !window) return false;
    subWindows_[groupKey->utf8()] = window;
    return true;
  }

  // A page-number list is checked as a whole when the user ends the field: a list the rule
  // refuses is explained and the last accepted list put back.
  bool CMActEvent(ui::View* sender, int32_t id, bool* /*outDoUpdate*/) override {
    PDEControlData* r = PDEControlDataGetByID(mmCTLtableRef, id);
    if (!r || !isEditKind(r->kind) || !r->textInfo) return true;
    const int16_t type = r->textInfo->textType;
    if (type != kTextTypePageNum && type != kTextTypePageNum2 && type != kTextTypeChapter) return true;
    PDEControlDataUpdateSetting(r);
    cf::Ref<cf::String> text = r->editString ? cf::String::create(r->editString->utf8()) : str("");
    if (typing_ || text->utf8().empty()) return true;
    int32_t code = 0;
    cf::Ref<cf::String> message;
    (void)PageNumListCreate(text.get(), r->textInfo.get(), mmPluginData.ZTSession, &code, &message);
    std::string& accepted = acceptedText_[id];
    if (code == 0) {
      accepted = text->utf8();
      return true;
    }
    if (message) (void)MyShowSimpleAlertArgument(2, nullptr, message.get(), mmPluginData.ZTSession);
    cf::Ref<cf::String> back = cf::String::create(accepted);
    if (auto* c = dynamic_cast<ui::Control*>(sender)) c->setStringValue(back.get());
    PDEControlDataSetEditTextString(r, back.get());
    return true;
  }

  // The button that opens a sub-window carries the sub-window's group key as its identifier.
  void openSubWindow(cf::Object* sender) {
    auto* v = dynamic_cast<ui::View*>(sender);
    if (!v) return;
    auto it = subWindows_.find(v->identifier());
    if (it != subWindows_.end()) it->second->willShow(nullptr, false);
  }

  std::map<std::string, ui::View*> outlets;

 private:
  std::vector<KEYTABLE_UICST_PPD> keys_;
  std::vector<SummaryTableEntry> summary_;
  std::map<int32_t, std::string> acceptedText_;
  bool typing_ = false;
  std::map<std::string, zt::ZTSubWindow*> subWindows_;
};

// A sub-window with OK and Cancel; the Desc's controls() lists them (OK and Cancel as push
// buttons with the ids okID and cancelID).
template <class Desc>
class TableSubWindow final : public zt::ZTSubWindow {
 public:
  TableSubWindow() {
    registerAction("callTextDidChange:", [this](cf::Object* sender) {
      takeFieldText(mmCTLtableRef, sender);
      actEvent(sender);
    });
    // OK only with every field within its rule; the first one that is not is explained.
    registerAction("closeOK:", [this](cf::Object*) {
      for (const ControlDesc& c : Desc::controls())
        if (isEditKind(c.kind) && c.label) {
          cf::Ref<cf::String> label = str(c.label);
          if (auto ok = SpValidateEdit(c.id, label.get(), nullptr); ok && !*ok) return;
        }
      SpCloseWindow(true);
    });
    registerAction("closeCancel:", [this](cf::Object*) { SpCloseWindow(false); });
  }
  const char* className() const override { return Desc::kName; }
  bool CMMakeCTLtable() override {
    std::vector<CTLDefinition> defs = definitions(Desc::controls(), outlets);
    SpInitControls(defs.data(), Desc::okID, Desc::cancelID);
    return true;
  }
  bool CMSaveValues(pc::PrintSettings* store, int32_t /*type*/) override {
    saveOwnFields(mmComWin.get(), store);
    return true;
  }
  bool CMLoadValues(pc::PrintSettings* store, int32_t /*type*/, bool /*couldBePreset*/) override {
    (void)zt::SpLoadTextFields(mmComWin.get(), store);
    return true;
  }
  std::optional<cf::Ref<cf::String>> CMWindowTitle() override { return SpLocalizedString(str(Desc::kTitleKey).get()); }
  // Its lines in the detail view's outline.
  std::optional<const SummaryTableEntry*> CMSummaryTable() override {
    if (summary_.empty()) {
      for (const ControlDesc& c : Desc::controls())
        if (c.label) summary_.push_back({c.id, c.label, 0});
      summary_.push_back({0, nullptr, 0});
    }
    return summary_.data();
  }

  std::map<std::string, ui::View*> outlets;

 private:
  std::vector<SummaryTableEntry> summary_;
};

// The main pane as an entry of the detail view's outline: its summary lines under the panel's
// name. It is not a window: it opens nothing.
class MainPaneSummary final : public zt::ZTSummaryWindow {
 public:
  zt::ZTPaneView* pane = nullptr;
  cf::Ref<cf::String> summaryName() override { return pane ? pane->panelName() : str(""); }
  void SpReLoadJobTicketAndPreferences() override {}
  void summary(cf::MutableArray* titles, cf::MutableArray* values, bool /*indentOn*/) override {
    if (pane) pane->summary(titles, values);
  }
  int32_t willShow(ui::Window* /*parent*/, bool /*useDontShow*/) override { return 0; }
};

// The outline of the detail view, with the rows of disabled settings greyed out.
class SettingsOutline final : public zt::ZTOutlineView {
 public:
  void outlineViewWillDisplayCellForTableColumnItem(ui::OutlineView* /*ov*/, ui::Cell* cell, ui::TableColumn* /*column*/,
                                                    cf::Object* item) override {
    auto* row = cf::dyn<cf::Dictionary>(item);
    auto* label = row ? cf::dyn<cf::String>(row->get("Label")) : nullptr;
    if (cell) cell->setEnabled(!(label && disabled.contains(label->utf8())));
  }
  // Adds the labels of the owner's summary rows whose control is disabled.
  template <class Localize>
  void noteDisabled(zt::ZTComWinOwner* owner, const CTbl* table, Localize localize) {
    auto rows = owner ? owner->CMSummaryTable() : std::nullopt;
    if (!rows || !*rows) return;
    for (const SummaryTableEntry* row = *rows; row->controlID != 0 || row->custom; ++row) {
      PDEControlData* r = PDEControlDataGetByID(table, row->controlID);
      if (!r || !r->control || r->control->isEnabled() || !row->labelKey) continue;
      if (cf::Ref<cf::String> text = localize(str(row->labelKey).get())) disabled.insert(text->utf8());
    }
  }
  std::set<std::string> disabled;
};

// The detail view the main frame offers beside the paper preview: every setting of the panel,
// one entry for the main pane and one per sub-window; a double click opens the sub-window.
template <class Desc>
class TableDetailView final : public zt::ZTDetailView, public zt::ZTSummaryPane {
 public:
  TableDetailView() : ZTDetailView(ui::Rect{0, 0, 272, 308}) {
    scroll_ = cf::make<ui::ScrollView>(bounds());
    scroll_->setHasVerticalScroller(true);
    outline_ = cf::make<ui::OutlineView>(ui::Rect{0, 0, 256, 308});
    outline_->addTableColumn(cf::make<ui::TableColumn>("Label", "Setting", 140).get());
    outline_->addTableColumn(cf::make<ui::TableColumn>("Value", "Value", 116).get());
    scroll_->setDocumentView(outline_.get());
    addSubview(scroll_.get());
    list_ = cf::make<SettingsOutline>();
  }
  ~TableDetailView() override { list_->terminate(); }
  const char* className() const override { return Desc::kDetail; }

  bool CMSetSubWindow(cf::String* /*groupKey*/, zt::ZTSubWindow* window) override {
    if (window) windows_.push_back(window);
    return true;
  }
  bool CMReloadView() override {
    if (!wired_) {
      wired_ = true;
      entries_.clear();
      entries_.push_back(&main_);
      for (zt::ZTSubWindow* w : windows_) entries_.push_back(w);
      list_->initialize(outline_.get(), this, entries_.data(), static_cast<int32_t>(entries_.size()));
    }
    list_->makeRootItem();
    list_->disabled.clear();
    if (zt::ZTPaneView* pane = main_.pane)
      list_->noteDisabled(pane, pane->mmCTLtableRef, [pane](const cf::String* k) { return pane->SpLocalizedString(k); });
    for (zt::ZTSubWindow* w : windows_)
      list_->noteDisabled(w, w->mmCTLtableRef, [w](const cf::String* k) { return w->SpLocalizedString(k); });
    outline_->reloadData();
    list_->allExpandItem();
    return true;
  }
  bool CMTerminate() override {
    list_->terminate();
    return true;
  }
  void setMainPane(zt::ZTPaneView* pane) { main_.pane = pane; }

 private:
  cf::Ref<ui::ScrollView> scroll_;
  cf::Ref<ui::OutlineView> outline_;
  cf::Ref<SettingsOutline> list_;
  MainPaneSummary main_;
  std::vector<zt::ZTSubWindow*> windows_;
  std::vector<zt::ZTSummaryWindow*> entries_;
  bool wired_ = false;
};

// The panel: the description's name, the customisation section and the pane table (the main pane
// under the Desc's group key, then its sub-windows).
template <class Desc>
class TablePanel final : public zt::ZTPlugin {
 public:
  const char* className() const override { return Desc::kPanel; }
  cf::Ref<cf::String> CMNibName() override { return str(Desc::kNib); }
  void CMDefinePaneKind() override {
    if (!mainPane) return;
    // The table keeps pointers to these strings: they live as long as the panel.
    strings_.clear();
    std::vector<PaneTableEntry> table;
    auto keep = [&](const char* s) {
      strings_.push_back(str(s));
      return strings_.back().get();
    };
    table.push_back({keep(Desc::kGroup), keep("1M"), mainPane, kPaneKindMain, 0});
    for (const SubWindowDesc& w : Desc::subWindows()) {
      auto it = subWindows.find(w.outlet);
      if (it != subWindows.end() && it->second)
        table.push_back({keep(w.groupKey), keep("1M"), it->second, kPaneKindSubWindow, 0});
    }
    if (detailView) {
      detailView->setMainPane(dynamic_cast<zt::ZTPaneView*>(mainPane));
      table.push_back({keep("Detail"), nullptr, detailView, kPaneKindDetailView, 0});
    }
    SpSetPaneTable(table.data(), table.size() * sizeof(PaneTableEntry));
  }
  cf::Ref<cf::String> CMPluginName() override { return str("OrbitaPDE"); }
  void* CMInitialize() override { return nullptr; }

  cf::Object* mainPane = nullptr;
  std::map<std::string, zt::ZTSubWindow*> subWindows;
  TableDetailView<Desc>* detailView = nullptr;

 private:
  std::vector<cf::Ref<cf::String>> strings_;
};

template <class Desc>
class TablePlugIn final : public zt::ZTMainPlugIn {
 public:
  const char* className() const override { return Desc::kPlugIn; }
  cf::Ref<cf::String> CMPluginName() override { return str(Desc::kPanel); }
  cf::Ref<cf::String> CMCommViewName() override {
    return str(rt::frameworkClassName(zt::CorePDE::kPlainClassName).c_str());
  }
};

// Registers the framework's classes that descriptions name, then the panel's pane, its
// sub-windows (each sub-window Desc in Windows...), the panel and the entry.
template <class Desc, class... Windows>
void registerPanelClasses(rt::Registry& r) {
  zt::registerFrameworkClasses(r);
  zt::registerDeviceDialogClasses(r);

  using Pane = TablePane<Desc>;
  rt::ClassBuilder<Pane> pane(Desc::kPane, rt::frameworkClassName(zt::ZTPaneView::kPlainClassName));
  for (const ControlDesc& c : Desc::controls()) {
    std::string name = c.outlet;
    pane.template outlet<ui::View>(name, "View", [name](Pane& p, ui::View* v) { p.outlets[name] = v; }, true);
  }
  pane.add(r);

  auto addWindow = [&]<class W>(W*) {
    using Window = TableSubWindow<W>;
    rt::ClassBuilder<Window> b(W::kName, rt::frameworkClassName(zt::ZTSubWindow::kPlainClassName));
    for (const ControlDesc& c : W::controls()) {
      std::string name = c.outlet;
      b.template outlet<ui::View>(name, "View", [name](Window& w, ui::View* v) { w.outlets[name] = v; }, true);
    }
    b.add(r);
  };
  (addWindow(static_cast<Windows*>(nullptr)), ...);

  using Panel = TablePanel<Desc>;
  rt::ClassBuilder<Panel> panel(Desc::kPanel, rt::frameworkClassName("ZTPlugin"));
  panel.template outlet<cf::Object>("oMainPane", Desc::kPane, [](Panel& p, cf::Object* v) { p.mainPane = v; }, true);
  for (const SubWindowDesc& w : Desc::subWindows()) {
    std::string name = w.outlet;
    panel.template outlet<zt::ZTSubWindow>(name, w.className,
                                           [name](Panel& p, zt::ZTSubWindow* v) { p.subWindows[name] = v; }, true);
  }
  panel.template outlet<TableDetailView<Desc>>(
      "oDetailView", Desc::kDetail, [](Panel& p, TableDetailView<Desc>* v) { p.detailView = v; }, false);
  panel.add(r);
  rt::ClassBuilder<TableDetailView<Desc>>(Desc::kDetail, rt::frameworkClassName(zt::ZTDetailView::kPlainClassName))
      .add(r);
  rt::ClassBuilder<TablePlugIn<Desc>>(Desc::kPlugIn, rt::frameworkClassName(zt::ZTMainPlugIn::kClassName)).add(r);
}

}  // namespace orbita

// Each bundle's entry: registers its classes.
#define ORBITA_BUNDLE_ENTRY(...)                                                                  \
  extern "C" __attribute__((visibility("default"))) int32_t rtRegisterBundleClasses(rt::Registry* registry) { \
    if (!registry) return -50;                                                                  \
    orbita::registerPanelClasses<__VA_ARGS__>(*registry);                                       \
    return 0;                                                                                   \
  }
