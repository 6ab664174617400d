// The hint area of a pane: an icon and a static text under the pane's controls where rule hints
// appear, and the pane's group name that hint rules are matched against.
#pragma once

#include <cstdint>

#include "cf/string.h"

struct PDEControlData;
struct ZTSession;

// Spelled _HelpControlInfo on the platform (reserved in C++). Owned by the pane; the two
// records are borrowed from the pane's control table.
struct HelpControlInfo {
  PDEControlData* helpIcon = nullptr;
  PDEControlData* helpStatic = nullptr;
  cf::Ref<cf::String> groupKey;  // e.g. "Main"
  // The hint text's own font size, before a long hint made it smaller; 0 until a hint is shown.
  double textSize = 0;
};

// Shows the text with the driver's "Hint.icns" icon, or hides both without a text. Does nothing
// unless both hint controls exist. The field holds one line: a text too long for it is set
// smaller, down to a readable size, and the whole text is the field's tool tip.
void PDECoreCSTHelpDisplayArgument(const cf::String* text, ZTSession* session, HelpControlInfo* help);

// The bundle's "Localizable" text for "HINT_%03d"; null when the table has none (a look-up that
// answers its own key).
cf::Ref<cf::String> CopyConstraintHintString(ZTSession* session, int32_t id);
