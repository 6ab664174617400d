// What the rule actions and the PPD pass share: following controls, moving a menu off a
// disabled item, and reading a setting's current value from the ticket. One home for each, so
// every caller behaves the same and records why it acted (constraint_explain.h).
#pragma once

#include <cstdint>
#include <string>

#include "cf/string.h"

struct CTbl;
struct PDEControlData;
struct KEYTABLE_UICST_PPD;
struct ZTSession;
namespace ui {
class PopUpButton;
}

namespace cst_detail {

// The first row among the first keyCount rows whose control ID is id; null without one.
const KEYTABLE_UICST_PPD* keyRowOfControl(const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount, int32_t id);
// Disables every existing control the row names as related (ID 0 skipped).
void disableRelated(CTbl* table, const KEYTABLE_UICST_PPD* row);
// Disables the control (and notes why).
void disableControl(CTbl* table, PDEControlData* control);
// Disables one item (one-based; choice names it in the explanation).
void disableItem(CTbl* table, PDEControlData* control, int32_t item, std::string choice = {});
// Enabled items, counting up to upTo.
int32_t enabledItems(const PDEControlData* control, int32_t upTo);
// The same with the control's menu already looked up (popUpOf).
int32_t enabledItems(const PDEControlData* control, int32_t upTo, const ui::PopUpButton* popup);
// The control's menu when it is a pop-up menu, else null.
ui::PopUpButton* popUpOf(const PDEControlData* control);
// Selects the first enabled item; with none, item 1 and the control disabled. False when no
// item was enabled.
bool selectFirstEnabled(CTbl* table, PDEControlData* control);

// The ticket's PPD value for the key (an own reference: later ticket writes do not release it).
cf::Ref<cf::String> ticketValue(ZTSession* session, const cf::String* key);
cf::Ref<cf::String> ticketValue(ZTSession* session, const std::string& key);
// The ticket's value, else for "PageSize" the document's paper, else the PPD's current choice.
// *paperRead tells that "PageSize" went to the document paper.
cf::Ref<cf::String> readSetting(ZTSession* session, const cf::String* key, bool* paperRead);
// A keyword as the constraints name it: through the convert dictionary (CST values) when the key
// has converted values, once or, with twice, a second time when the mapped value maps again.
std::string convertedKeyword(ZTSession* session, const cf::String* key, const cf::String* keyword, bool keyConverted,
                             bool twice = false);

}  // namespace cst_detail
