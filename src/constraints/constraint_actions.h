// What matching rules do to a pane: grey out controls and single items, change or copy values,
// show hint texts and error alerts; the reset before every constraint pass; and the pass itself.
//
// A rule reaches its control through the pane's key table (key -> control ID) and the pane's
// control table (ID -> control). Every pass starts from the reset, so a rule's effect lasts only
// while its conditions hold; values that actions change go to the ticket at once, so later rules
// see them. Main thread only; alerts are shown from within the pass.
#pragma once

#include <cstdint>

#include "constraints/help_control_info.h"

struct CTbl;
struct PDEControlData;
struct KEYTABLE_UICST_PPD;
struct ZTSession;

// Enables every control (and every item of lists, radio groups and pop-up menus of more than one
// item); a pop-up menu of one item is disabled with its related controls; menu items lose their
// images. Then the hint: with resetHint, hidden and replaced by "HINT_000" when the bundle has it;
// without, hidden.
void UIConstraintsPPDEnableAllControlsArgument(CTbl* table, const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                                               ZTSession* session, bool resetHint, HelpControlInfo* help);

// For a disabled control: disables every existing control that its key-table row (among the
// first keyCount rows) names as related.
void UIConstraintsPPDDisableRelatedControl(CTbl* table, PDEControlData* control, const KEYTABLE_UICST_PPD* keyTable,
                                           int32_t keyCount);

// Enables items 1 to the item count.
void vRappedEnableAllItems(PDEControlData* control);
// When exactly one item is left enabled, the whole control is disabled.
void vDisableBody(PDEControlData* control);
