// Written by bundles/tools/make_panels.py from its tables; edit those and re-run.
#pragma once

#include "../common/orbita_kit.h"

namespace orbita {

// Describes a main pane and one sub-window as constant tables, which the shared templates read
// when registering classes and again when setting up controls. Most of the keys are not PPD
// choices, so typed values are stored through saveOwnFields instead of by the engine. Both structs
// reach registration through the macro at the end.
struct OrbitaSecurityAccountTrackDesc {
  static constexpr const char* kName = "OrbitaSecurityAccountTrackWindow";
  static constexpr const char* kTitleKey = "AccountTrackTitle";
  // Renumbering the last two rows means changing these as well.
  static constexpr int32_t okID = 5, cancelID = 4;
  static const std::vector<ControlDesc>& controls() {
    // On OK the labelled edit fields are checked in row order: a refused section name (2) stops
    // closeOK before the password (3) is looked at.
    static const std::vector<ControlDesc> t = {
      {1, "oAccounting", kCtlKindCheckBox, "ZTSection", true, "AccountingLabel"},
      {2, "oSectionName", kCtlKindUnicodeEditText, "SectionName", false, "SectionNameLabel"},
      {3, "oSectionPassword", kCtlKindUnicodeEditText, "SectionPassword", false, "SectionPasswordLabel"},
      {4, "oCancel", kCtlKindPushButton, nullptr, false, nullptr},
      {5, "oOK", kCtlKindPushButton, nullptr, false, nullptr},
    };
    return t;
  }
};

struct OrbitaSecurityDesc {
  static constexpr const char* kPane = "OrbitaSecurityPane";
  static constexpr const char* kPanel = "OrbitaSecurityPanel";
  static constexpr const char* kPlugIn = "OrbitaSecurityPlugIn";
  static constexpr const char* kDetail = "OrbitaSecurityDetailView";
  static constexpr const char* kNib = "OrbitaSecurity";
  static constexpr const char* kGroup = "Security";
  static const std::vector<ControlDesc>& controls() {
    // Only row 1 is a PPD key, so CMPPDKeyTable reports a count of 1. Rows 1 to 5 have labels and
    // appear in the summary.
    static const std::vector<ControlDesc> t = {
      {1, "oOutputMethod", kCtlKindPopupButton, "OutputMethod", true, "OutputMethodLabel"},
      {2, "oJobID", kCtlKindUnicodeEditText, "SecurePrintID", false, "JobIDLabel"},
      {3, "oPassword", kCtlKindUnicodeEditText, "SecurePrintPassword", false, "PasswordLabel"},
      {4, "oUserName", kCtlKindUnicodeEditText, "AuthUserName", false, "UserNameLabel"},
      {5, "oPages", kCtlKindUnicodeEditText, "PrintPages", false, "PagesLabel"},
      {6, "oAccountTrack", kCtlKindPushButton, nullptr, false, nullptr},
    };
    return t;
  }
  static const std::vector<SubWindowDesc>& subWindows() {
    // openSubWindow searches by the pressed button's identifier, so that must be the group key,
    // not the outlet name.
    static const std::vector<SubWindowDesc> t = {
      {"AccountTrack", "OrbitaSecurityAccountTrackWindow", "oAccountTrack"},
    };
    return t;
  }
};

}  // namespace orbita

#define ORBITA_PANEL_DESCS orbita::OrbitaSecurityDesc, orbita::OrbitaSecurityAccountTrackDesc
