// The reset before a constraint pass and the actions of matching rules.
#include "constraints/constraint_actions.h"

#include <vector>

#include "constraints/constraint_explain.h"
#include "constraints/constraint_helpers.h"
#include "base/key_table.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "ui/popup_button.h"

void vRappedEnableAllItems(PDEControlData* control) {
  int32_t items = PDEControlDataItemGetCount(control);
  for (int32_t i = 1; i <= items; ++i) PDEControlDataItemSetEnabled(control, i, true);
}

void vDisableBody(PDEControlData* control) {
  ui::PopUpButton* popup = cst_detail::popUpOf(control);
  if (cst_detail::enabledItems(control, 2, popup) != 1) return;
  if (popup)
    popup->setEnabled(false);
  else
    PDEControlDataSetEnabled(control, false);
}

void UIConstraintsPPDDisableRelatedControl(CTbl* table, PDEControlData* control, const KEYTABLE_UICST_PPD* keyTable,
                                           int32_t keyCount) {
  if (!table || !control || PDEControlDataIsEnabled(control)) return;
  cst_detail::disableRelated(table, cst_detail::keyRowOfControl(keyTable, keyCount, PDEControlDataID(control)));
}

void UIConstraintsPPDEnableAllControlsArgument(CTbl* table, const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                                               ZTSession* session, bool resetHint, HelpControlInfo* help) {
  // A pass starts over: what the last one disabled is no longer so.
  cst_detail::resetDisabled(table);
  int16_t count = PDEControlDataTblGetCount(table);
  std::vector<PDEControlData*> singles;
  for (int16_t i = 0; i < count; ++i) {
    PDEControlData* control = PDEControlDataGetByIndex(table, i);
    uint32_t kind = PDEControlDataKind(control);
    if (kind == kCtlKindIcon) continue;
    if (kind == kCtlKindDataBrowser || kind == kCtlKindRadioGroup) {
      PDEControlDataSetEnabled(control, true);
      vRappedEnableAllItems(control);
    } else if (kind == kCtlKindPopupButton) {
      auto* popup = dynamic_cast<ui::PopUpButton*>(PDEControlDataControl(control));
      int64_t items = popup ? popup->numberOfItems() : -1;
      // The menu is the control: enabled through it, without looking its class up again.
      if (items == 1) {
        popup->setEnabled(false);
        UIConstraintsPPDDisableRelatedControl(table, control, keyTable, keyCount);
        singles.push_back(control);
      } else if (popup) {
        popup->setEnabled(true);
      } else {
        PDEControlDataSetEnabled(control, true);
      }
      // Every item enabled again and its hint icon gone, in one walk of the menu.
      for (int64_t item = 0; item < items; ++item) {
        ui::MenuItem* mi = popup->itemAtIndex(item);
        if (items != 1) mi->setEnabled(true);
        mi->setImage(nullptr);
      }
    } else {
      PDEControlDataSetEnabled(control, true);
    }
  }
  // Followers later in the table were enabled again above; a one-item menu keeps them off.
  for (PDEControlData* control : singles) UIConstraintsPPDDisableRelatedControl(table, control, keyTable, keyCount);
  if (!help) return;
  if (resetHint) {
    PDECoreCSTHelpDisplayArgument(nullptr, session, help);
    if (cf::Ref<cf::String> text = CopyConstraintHintString(session, 0)) PDECoreCSTHelpDisplayArgument(text.get(), session, help);
  } else {
    PDECoreCSTHelpDisplayArgument(nullptr, session, help);
  }
}
