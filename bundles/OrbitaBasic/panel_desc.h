// Written by bundles/tools/make_panels.py from its tables; edit those and re-run.
#pragma once

#include "../common/orbita_kit.h"

namespace orbita {

// Constant tables that tell the shared pane, panel and window templates which controls exist,
// under which class names, and which setting key each control holds. The macro at the end passes
// both structs to registerPanelClasses, which registers an outlet per row. Later the same rows
// become control definitions and, where they have a label, summary lines.
struct OrbitaBasicCustomPaperDesc {
  static constexpr const char* kName = "OrbitaBasicCustomPaperWindow";
  static constexpr const char* kTitleKey = "CustomPaperTitle";
  // These must match the ids of the oOK and oCancel rows, since SpInitControls receives them apart
  // from the table.
  static constexpr int32_t okID = 4, cancelID = 3;
  static const std::vector<ControlDesc>& controls() {
    static const std::vector<ControlDesc> t = {
      {1, "oWidth", kCtlKindUnicodeEditText, "CustomPaperWidth", false, "WidthLabel"},
      {2, "oHeight", kCtlKindUnicodeEditText, "CustomPaperHeight", false, "HeightLabel"},
      {3, "oCancel", kCtlKindPushButton, nullptr, false, nullptr},
      {4, "oOK", kCtlKindPushButton, nullptr, false, nullptr},
    };
    return t;
  }
};

struct OrbitaBasicDesc {
  static constexpr const char* kPane = "OrbitaBasicPane";
  static constexpr const char* kPanel = "OrbitaBasicPanel";
  static constexpr const char* kPlugIn = "OrbitaBasicPlugIn";
  static constexpr const char* kDetail = "OrbitaBasicDetailView";
  static constexpr const char* kNib = "OrbitaBasic";
  static constexpr const char* kGroup = "Basic";
  static const std::vector<ControlDesc>& controls() {
    // Rows 1 to 7 give the pane's PPD key table 7 entries before its terminator; row 8 adds none.
    static const std::vector<ControlDesc> t = {
      {1, "oPaperSize", kCtlKindPopupButton, "PageSize", true, "PaperSizeLabel"},
      {2, "oRotate180", kCtlKindCheckBox, "ZTRotate180", true, "Rotate180Label"},
      {3, "oPaperSource", kCtlKindPopupButton, "ZTInputSlot", true, "PaperSourceLabel"},
      {4, "oMediaType", kCtlKindPopupButton, "MediaType", true, "MediaTypeLabel"},
      {5, "oMediaColor", kCtlKindPopupButton, "ZTMediaColor", true, "MediaColorLabel"},
      {6, "oColorMode", kCtlKindPopupButton, "SelectColor", true, "ColorModeLabel"},
      {7, "oImageType", kCtlKindPopupButton, "OriginalImageType", true, "ImageTypeLabel"},
      {8, "oCustomPaper", kCtlKindPushButton, nullptr, false, nullptr},
    };
    return t;
  }
  static const std::vector<SubWindowDesc>& subWindows() {
    // The class name must equal the window struct's kName, the name it is registered under.
    static const std::vector<SubWindowDesc> t = {
      {"CustomPaper", "OrbitaBasicCustomPaperWindow", "oCustomPaper"},
    };
    return t;
  }
};

}  // namespace orbita

// The main pane's struct comes first; each later one is registered as a sub-window.
#define ORBITA_PANEL_DESCS orbita::OrbitaBasicDesc, orbita::OrbitaBasicCustomPaperDesc
