// Written by bundles/tools/make_panels.py from its tables; edit those and re-run.
#pragma once

#include "../common/orbita_kit.h"

namespace orbita {

// Supplies the class names and the four PPD-backed controls from which the shared templates build
// a single-pane panel.
struct OrbitaLayoutDesc {
  static constexpr const char* kPane = "OrbitaLayoutPane";
  static constexpr const char* kPanel = "OrbitaLayoutPanel";
  static constexpr const char* kPlugIn = "OrbitaLayoutPlugIn";
  static constexpr const char* kDetail = "OrbitaLayoutDetailView";
  static constexpr const char* kNib = "OrbitaLayout";
  static constexpr const char* kGroup = "Layout";
  static const std::vector<ControlDesc>& controls() {
    // The outlet name joins the steps: registration stores a connected view under it, and
    // definitions() looks it up again, leaving the view null if none was connected.
    static const std::vector<ControlDesc> t = {
      {1, "oPagesPerSheet", kCtlKindPopupButton, "Combination", true, "PagesPerSheetLabel"},
      {2, "oDuplex", kCtlKindPopupButton, "ZTDuplex", true, "DuplexLabel"},
      {3, "oBinding", kCtlKindPopupButton, "Binding", true, "BindingLabel"},
      {4, "oBorderLine", kCtlKindCheckBox, "ZTBorderLine", true, "BorderLineLabel"},
    };
    return t;
  }
  static const std::vector<SubWindowDesc>& subWindows() {
    // With no rows, CMDefinePaneKind adds just the main pane and, when connected, the detail view.
    static const std::vector<SubWindowDesc> t = {

    };
    return t;
  }
};

}  // namespace orbita

#define ORBITA_PANEL_DESCS orbita::OrbitaLayoutDesc
