// Written by bundles/tools/make_panels.py from its tables; edit those and re-run.
#pragma once

#include "../common/orbita_kit.h"

namespace orbita {

// Describes a panel made of one main pane, with no window of its own to open. Registration turns
// each row into an outlet of the pane, and the pane's constructor copies the same rows into its
// PPD key table and summary table.
struct OrbitaFinishingDesc {
  static constexpr const char* kPane = "OrbitaFinishingPane";
  static constexpr const char* kPanel = "OrbitaFinishingPanel";
  static constexpr const char* kPlugIn = "OrbitaFinishingPlugIn";
  static constexpr const char* kDetail = "OrbitaFinishingDetailView";
  static constexpr const char* kNib = "OrbitaFinishing";
  static constexpr const char* kGroup = "Finishing";
  static const std::vector<ControlDesc>& controls() {
    // Ids start at 1 because a summary row with id 0 and nothing custom ends the walk in
    // noteDisabled.
    static const std::vector<ControlDesc> t = {
      {1, "oStaple", kCtlKindCheckBox, "StapleSet", true, "StapleLabel"},
      {2, "oStapleOption", kCtlKindPopupButton, "StapleOption", true, "StapleOptionLabel"},
      {3, "oPunch", kCtlKindCheckBox, "PunchSet", true, "PunchLabel"},
      {4, "oPunchOption", kCtlKindPopupButton, "PunchOption", true, "PunchOptionLabel"},
      {5, "oFold", kCtlKindPopupButton, "Fold", true, "FoldLabel"},
      {6, "oOutputBin", kCtlKindPopupButton, "OutputBin", true, "OutputBinLabel"},
      {7, "oOffset", kCtlKindCheckBox, "ZTJobOffset", true, "OffsetLabel"},
    };
    return t;
  }
  static const std::vector<SubWindowDesc>& subWindows() {
    static const std::vector<SubWindowDesc> t = {

    };
    return t;
  }
};

}  // namespace orbita

// With a single struct the Windows pack is empty, so the fold over addWindow registers nothing.
#define ORBITA_PANEL_DESCS orbita::OrbitaFinishingDesc
