// The sample dialog-extension bundle for the Orbita printers: the principal class, the panel and
// its main pane with the paper and finishing settings. Everything else comes from the framework.
#include <cstdint>
#include <iterator>
#include <optional>

#include "base/key_table.h"
#include "cf/string.h"
#include "controls/control_kind.h"
#include "controls/control_table.h"
#include "devdlg/device_dialogs.h"
#include "panel/com_win.h"
#include "panel/pane_view.h"
#include "panel/panel.h"
#include "panel/plugin_entry.h"
#include "preview/core_pde.h"
#include "runtime/class_registry.h"
#include "runtime/ui_classes.h"
#include "text/text_field.h"
#include "ui/button.h"
#include "ui/popup_button.h"

namespace orbita {

// Control ids of the main pane.
enum : int16_t { kPaperSource = 1, kMediaType = 2, kDuplex = 3, kStaple = 4, kOutputBin = 5 };

// The pane with the paper and finishing options; its controls are outlets of the UI description.
class OrbitaMainPane final : public zt::ZTPaneView {
 public:
  static constexpr const char* kName = "OrbitaMainPane";
  const char* className() const override { return kName; }

  bool CMMakeCTLtable() override {
    const CTLDefinition defs[] = {
        {kPaperSource, oPaperSource, kCtlKindPopupButton, cf::String::create("ZTInputSlot")},
        {kMediaType, oMediaType, kCtlKindPopupButton, cf::String::create("MediaType")},
        {kDuplex, oDuplex, kCtlKindPopupButton, cf::String::create("ZTDuplex")},
        {kStaple, oStaple, kCtlKindCheckBox, cf::String::create("StapleSet")},
        {kOutputBin, oOutputBin, kCtlKindPopupButton, cf::String::create("OutputBin")},
        {},
    };
    SpInitControls(defs);
    return true;
  }
  std::optional<const SummaryTableEntry*> CMSummaryTable() override {
    static const SummaryTableEntry rows[] = {{kPaperSource, "PaperSourceLabel", 0}, {kMediaType, "MediaTypeLabel", 0},
                                             {kDuplex, "DuplexLabel", 0},           {kStaple, "StapleLabel", 0},
                                             {kOutputBin, "OutputBinLabel", 0},     {0, nullptr, 0}};
    return rows;
  }
  std::optional<cf::Ref<cf::String>> CMPanelName_UnLocalizedKey() override {
    return cf::String::create("PanelName");
  }
  // The PPD options the pane shows: the PPD's constraints and the rule files reach them.
  std::optional<KEYTABLE_UICST_PPD*> CMPPDKeyTable(int32_t* outCount) override {
    static KEYTABLE_UICST_PPD keys[] = {{"ZTInputSlot", kPaperSource, nullptr}, {"MediaType", kMediaType, nullptr},
                                        {"ZTDuplex", kDuplex, nullptr},         {"StapleSet", kStaple, nullptr},
                                        {"OutputBin", kOutputBin, nullptr}};
    if (outCount) *outCount = static_cast<int32_t>(std::size(keys));
    return keys;
  }

  ui::PopUpButton* oPaperSource = nullptr;
  ui::PopUpButton* oMediaType = nullptr;
  ui::PopUpButton* oDuplex = nullptr;
  ui::Button* oStaple = nullptr;
  ui::PopUpButton* oOutputBin = nullptr;
};

// The panel: names the description and the customisation section, and registers its one pane.
class OrbitaPanel final : public zt::ZTPlugin {
 public:
  static constexpr const char* kName = "OrbitaPanel";
  const char* className() const override { return kName; }

  cf::Ref<cf::String> CMNibName() override { return cf::String::create("Orbita"); }
  void CMDefinePaneKind() override {
    if (!oMainPane) return;
    // The table keeps pointers to these strings: they live as long as the panel.
    groupMain_ = cf::String::create("Main");
    type1M_ = cf::String::create("1M");
    const PaneTableEntry table[] = {{groupMain_.get(), type1M_.get(), oMainPane, kPaneKindMain, 0}};
    SpSetPaneTable(table, sizeof(table));
  }
  cf::Ref<cf::String> CMPluginName() override { return cf::String::create("OrbitaPDE"); }
  void* CMInitialize() override { return nullptr; }

  OrbitaMainPane* oMainPane = nullptr;

 private:
  cf::Ref<cf::String> groupMain_, type1M_;
};

class OrbitaPlugIn final : public zt::ZTMainPlugIn {
 public:
  static constexpr const char* kName = "OrbitaPlugIn";
  const char* className() const override { return kName; }
  cf::Ref<cf::String> CMPluginName() override { return cf::String::create(OrbitaPanel::kName); }
  cf::Ref<cf::String> CMCommViewName() override {
    return cf::String::create(rt::frameworkClassName(zt::CorePDE::kPlainClassName));
  }
};

void registerClasses(rt::Registry& r) {
  // The framework's classes that the descriptions name, then the bundle's own.
  zt::registerFrameworkClasses(r);
  zt::registerDeviceDialogClasses(r);

  const std::string paneBase = rt::frameworkClassName(zt::ZTPaneView::kPlainClassName);
  rt::ClassBuilder<OrbitaMainPane>(OrbitaMainPane::kName, paneBase)
      .outlet<ui::PopUpButton>("oPaperSource", "PopUpButton", [](OrbitaMainPane& p, ui::PopUpButton* c) { p.oPaperSource = c; }, true)
      .outlet<ui::PopUpButton>("oMediaType", "PopUpButton", [](OrbitaMainPane& p, ui::PopUpButton* c) { p.oMediaType = c; }, true)
      .outlet<ui::PopUpButton>("oDuplex", "PopUpButton", [](OrbitaMainPane& p, ui::PopUpButton* c) { p.oDuplex = c; }, true)
      .outlet<ui::Button>("oStaple", "Button", [](OrbitaMainPane& p, ui::Button* c) { p.oStaple = c; }, true)
      .outlet<ui::PopUpButton>("oOutputBin", "PopUpButton", [](OrbitaMainPane& p, ui::PopUpButton* c) { p.oOutputBin = c; }, true)
      .add(r);
  rt::ClassBuilder<OrbitaPanel>(OrbitaPanel::kName, rt::frameworkClassName("ZTPlugin"))
      .outlet<OrbitaMainPane>("oMainPane", OrbitaMainPane::kName, [](OrbitaPanel& p, OrbitaMainPane* v) { p.oMainPane = v; }, true)
      .add(r);
  rt::ClassBuilder<OrbitaPlugIn>(OrbitaPlugIn::kName, rt::frameworkClassName(zt::ZTMainPlugIn::kClassName)).add(r);
}

}  // namespace orbita

extern "C" __attribute__((visibility("default"))) int32_t rtRegisterBundleClasses(rt::Registry* registry) {
  if (!registry) return -50;
  orbita::registerClasses(*registry);
  return 0;
}
