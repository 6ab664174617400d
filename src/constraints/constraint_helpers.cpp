/*
 * Greys out controls and single items, moves a control off a disabled item, and reads settings in
 * the form constraints compare. The disabling and selecting helpers change the control first, then
 * pass the change to the explanation record, which keeps it only while a ReasonScope has set a
 * reason. Reading falls back step by step: readSetting tries the ticket through ticketValue before
 * other sources, and convertedKeyword then maps a keyword without failing when no mapping exists.
 */
#include "constraints/constraint_helpers.h"

#include "constraints/constraint_explain.h"
#include "constraints/cst_condition.h"
#include "base/key_table.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "store/ticket.h"
#include "ui/popup_button.h"

namespace cst_detail {

const KEYTABLE_UICST_PPD* keyRowOfControl(const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount, int32_t id) {
  if (!keyTable) return nullptr;
  for (int32_t i = 0; i < keyCount; ++i)
    if (keyTable[i].controlID == id) return &keyTable[i];
  return nullptr;
}

void disableControl(CTbl* table, PDEControlData* control) {
  if (!control) return;
  PDEControlDataSetEnabled(control, false);
  noteDisabled(table, control, 0);
}

// Follows one level only: a related control's own row is not looked up. A zero ID is a gap, not an
// end, so later slots still count.
void disableRelated(CTbl* table, const KEYTABLE_UICST_PPD* row) {
  if (!row || !row->relatedIDs) return;
  for (int32_t i = 0; i < kRelatedIDMax; ++i) {
    int32_t id = row->relatedIDs->ids[i];
    if (id == 0) continue;
    if (PDEControlData* related = PDEControlDataGetByID(table, id)) disableControl(table, related);
  }
}

void disableItem(CTbl* table, PDEControlData* control, int32_t item, std::string choice) {
  PDEControlDataItemSetEnabled(control, item, false);
  noteDisabled(table, control, item, std::move(choice));
}

ui::PopUpButton* popUpOf(const PDEControlData* control) {
  if (PDEControlDataKind(control) != kCtlKindPopupButton) return nullptr;
  return dynamic_cast<ui::PopUpButton*>(PDEControlDataControl(control));
}

int32_t enabledItems(const PDEControlData* control, int32_t upTo) {
  return enabledItems(control, upTo, popUpOf(control));
}

// Stops at upTo, so a result equal to upTo means "at least that many". With upTo 2, a menu of ten
// enabled items gives 2, while a result of 1 means exactly one.
int32_t enabledItems(const PDEControlData* control, int32_t upTo, const ui::PopUpButton* popup) {
  int32_t enabled = 0;
  // A pop-up menu is walked directly: this runs after every item a pass disables.
  if (PDEControlDataKind(control) == kCtlKindPopupButton) {
    int64_t items = popup ? popup->numberOfItems() : 0;
    for (int64_t i = 0; i < items && enabled < upTo; ++i) {
      // Menu indexes start at 0 here, unlike the one-based items below; separators are never
      // counted.
      const ui::MenuItem* mi = popup->itemAtIndex(i);
      if (mi && !mi->isSeparatorItem() && mi->isEnabled()) ++enabled;
    }
    return enabled;
  }
  int32_t items = PDEControlDataItemGetCount(control);
  for (int32_t i = 1; i <= items && enabled < upTo; ++i)
    if (PDEControlDataItemIsEnabled(control, i)) ++enabled;
  return enabled;
}

bool selectFirstEnabled(CTbl* table, PDEControlData* control) {
  int32_t items = PDEControlDataItemGetCount(control);
  for (int32_t i = 1; i <= items; ++i) {
    if (PDEControlDataItemIsEnabled(control, i)) {
      // Set and noted even if item i is already selected, so call this only when the control has
      // to move.
      PDEControlDataSetIntValue(control, i, false);
      noteChanged(table, control);
      return true;
    }
  }
  // Also reached with no items at all. The change and the disabling are recorded as separate
  // kinds, so both notes can stand.
  PDEControlDataSetIntValue(control, 1, false);
  noteChanged(table, control);
  disableControl(table, control);
  return false;
}

cf::Ref<cf::String> ticketValue(ZTSession* session, const cf::String* key) {
  cf::String* value = nullptr;
  if (!key || PDECustomGetJobTicketPPDDict(session, key, &value) != 0 || !value) return nullptr;
  return cf::Ref<cf::String>(value);
}

cf::Ref<cf::String> ticketValue(ZTSession* session, const std::string& key) {
  return ticketValue(session, cf::str(key).get());
}

// The key must not be null, since it is compared after the ticket lookup.
cf::Ref<cf::String> readSetting(ZTSession* session, const cf::String* key, bool* paperRead) {
  if (paperRead) *paperRead = false;
  if (cf::Ref<cf::String> value = ticketValue(session, key)) return value;
  if (key->equals("PageSize")) {
    if (paperRead) *paperRead = true;
    uint8_t owned = 0;
    return GetPaperNameByStandardTicketArgument(&owned, session);
  }
  return cfCopyPpdSelection(session, key);
}

std::string convertedKeyword(ZTSession* session, const cf::String* key, const cf::String* keyword, bool keyConverted,
                             bool twice) {
  if (!keyword) return {};
  if (!keyConverted) return keyword->utf8();
  cf::String* mapped = MyTicketGetConvertedSetting(session, key, keyword, kConvertModeCSTValue);
  if (!mapped) return keyword->utf8();
  std::string once = mapped->utf8();
  if (!twice) return once;
  // If A maps to B and B to C, twice gives C; if B has no mapping, the result stays B.
  cf::String* again = MyTicketGetConvertedSetting(session, key, cf::str(once).get(), kConvertModeCSTValue);
  return again ? again->utf8() : once;
}

}  // namespace cst_detail
