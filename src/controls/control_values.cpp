/*
 * Moves values between controls, their records, PPD choices and the ticket, branching on the
 * record's kind. For choice controls the keyword and ticket functions go through
 * PDEControlDataGetIntValue and PDEControlDataSetIntValue with zero-based indexes and translate
 * between index and keyword with the option's lookups. A check box takes an extra step, because
 * its state is not a choice index and has to be mapped through its option.
 */
#include "controls/control_values.h"

#include "cf/number.h"
#include "controls/control_table.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_writers.h"
#include "ui/notification_center.h"  // text_field.h and table_view.h use its Notification
#include "ui/button.h"
#include "ui/matrix.h"
#include "ui/popup_button.h"
#include "ui/table_view.h"
#include "ui/text_field.h"

namespace {

// No selection (a negative index) becomes -1 or, counting from 1, 0. Index 2 comes back as 2 or 3.
int32_t adjust(int64_t index, bool zeroBased) {
  if (index < 0) return zeroBased ? -1 : 0;
  return static_cast<int32_t>(zeroBased ? index : index + 1);
}

// The inverse of adjust: 3 counted from 1 gives index 2, and 0 gives -1. Widening before the
// subtraction keeps the smallest int32_t from overflowing.
int64_t unadjust(int32_t value, bool zeroBased) { return zeroBased ? value : static_cast<int64_t>(value) - 1; }

bool isChoiceKind(uint32_t kind) {
  return kind == kCtlKindPopupButton || kind == kCtlKindRadioGroup || kind == kCtlKindDataBrowser;
}

using zt::as;

// A null text clears the field; the temporary empty string lives until the call is over.
void setText(const PDEControlData* r, const cf::String* text) {
  if (auto* c = as<ui::Control>(r)) c->setStringValue(text ? text : cf::str("").get());
}

cf::String* choiceText(const PPDUIOption* option, int32_t index, bool alias) {
  return alias ? PPDUIOptionIndexToAlias(option, index) : PPDUIOptionIndexToKey(option, index);
}

}  // namespace

int32_t PDEControlDataGetIntValue(const PDEControlData* r, bool zeroBased) {
  if (!r) return -1;
  switch (r->kind) {
    case kCtlKindPopupButton: {
      auto* popup = as<ui::PopUpButton>(r);
      // -1 means no answer in both conventions, whereas nothing selected is 0 when counting from
      // 1.
      if (!popup || !r->ppdInfo) return -1;
      return adjust(popup->indexOfSelectedItem(), zeroBased);
    }
    case kCtlKindRadioGroup: {
      auto* m = as<ui::Matrix>(r);
      if (!m) return -1;
      // A single cell has one row and one column; this test comes first, so its row is used, here
      // and in the setter.
      if (m->numberOfColumns() == 1) return adjust(m->selectedRow(), zeroBased);
      if (m->numberOfRows() == 1) return adjust(m->selectedColumn(), zeroBased);
      return -1;
    }
    case kCtlKindDataBrowser: {
      auto* t = as<ui::TableView>(r);
      return t ? adjust(t->selectedRow(), zeroBased) : -1;
    }
    case kCtlKindSeparator:
    case kCtlKindStaticText:
    case kCtlKindTabs:
    case kCtlKindEditText:
    case kCtlKindUnicodeEditText:
    case kCtlKindGroupBox:
      return -1;
    default:
      if (auto* c = as<ui::Control>(r)) return c->intValue();
      return -1;
  }
}

void PDEControlDataSetIntValue(PDEControlData* r, int32_t value, bool zeroBased) {
  if (!r) return;
  const int64_t index = unadjust(value, zeroBased);
  switch (r->kind) {
    case kCtlKindPopupButton:
      if (auto* popup = as<ui::PopUpButton>(r); popup && r->ppdInfo) popup->selectItemAtIndex(index);
      return;
    case kCtlKindRadioGroup:
      if (auto* m = as<ui::Matrix>(r)) {
        if (m->numberOfColumns() == 1) m->selectCellAtRowColumn(index, 0);
        else if (m->numberOfRows() == 1) m->selectCellAtRowColumn(0, index);
      }
      return;
    case kCtlKindDataBrowser:
      // The guard leaves the table's selection alone for a negative index, so 0 counted from 1
      // does not clear it.
      if (auto* t = as<ui::TableView>(r); t && index >= 0) t->selectRowIndexes({index}, false);
      return;
    case kCtlKindSeparator:
      return;
    default:
      if (auto* c = as<ui::Control>(r)) c->setIntValue(value);
      return;
  }
}

void PDEControlDataSetStringValue(PDEControlData* r, const cf::String* string) {
  if (r && r->kind == kCtlKindStaticText) setText(r, string);
}

void PDEControlDataUpdateSetting(PDEControlData* r) {
  if (!r) return;
  if (isEditKind(r->kind)) {
    auto* c = as<ui::Control>(r);
    cf::Ref<cf::String> text = c ? c->stringValue() : nullptr;
    PDEControlDataSetEditTextString(r, text ? text.get() : cf::str("").get());
  } else if (r->kind == kCtlKindCheckBox || isChoiceKind(r->kind)) {
    // For choice controls value counts from 0 while defValue counts from 1: the third item is
    // stored as 2 here but has defValue 3.
    r->value = PDEControlDataGetIntValue(r, true);
  }
}

void PDEControlDataSetDefault(PDEControlData* r) {
  if (!r) return;
  if (r->kind == kCtlKindCheckBox) {
    if (auto* b = as<ui::Button>(r)) b->setState(r->defValue);
  } else if (isChoiceKind(r->kind)) {
    if (r->defValue >= 1) PDEControlDataSetIntValue(r, r->defValue, false);
  } else if (isEditKind(r->kind)) {
    // A missing default string empties the field, unlike in PDEControlDataSetDefaultSetting, where
    // the text then stays.
    if (as<ui::TextField>(r)) setText(r, r->defString.get());
  }
}

void PDEControlDataSetDefaultSetting(PDEControlData* r) {
  if (!r) return;
  if (r->kind == kCtlKindCheckBox) {
    // defIndex is a choice index, so it has to be converted to a state before it is set on the
    // box.
    if (r->ppdInfo)
      PDEControlDataSetIntValue(r, PPDUIOptionIndexToCheckBoxState(r->ppdInfo.get(), r->ppdInfo->defIndex), true);
  } else if (isChoiceKind(r->kind)) {
    if (r->ppdInfo) PDEControlDataSetIntValue(r, r->ppdInfo->defIndex, true);
  } else if (isEditKind(r->kind)) {
    if (r->defString) setText(r, r->defString.get());
  }
}

cf::Ref<cf::Object> PDEControlDataGetPPDValueString(const PDEControlData* r, bool alias) {
  if (!r) return nullptr;
  if (r->kind == kCtlKindCheckBox) {
    auto* b = as<ui::Button>(r);
    // Without a button the box counts as off, and any state other than 0 counts as on.
    int64_t state = b ? b->state() : 0;
    if (!r->ppdInfo) return cf::Ref<cf::Object>(cf::Boolean::get(state != 0));
    int32_t index = PPDUIOptionCheckBoxStateToIndex(r->ppdInfo.get(), state != 0);
    return cf::Ref<cf::Object>(choiceText(r->ppdInfo.get(), index, alias));
  }
  if (isChoiceKind(r->kind)) {
    if (!r->ppdInfo) return nullptr;
    return cf::Ref<cf::Object>(choiceText(r->ppdInfo.get(), PDEControlDataGetIntValue(r, true), alias));
  }
  if (isEditKind(r->kind)) {
    auto* c = as<ui::Control>(r);
    cf::Ref<cf::String> text = c ? c->stringValue() : nullptr;
    // The literal word NULL, so callers get a string object for an edit field even without a
    // control.
    if (!text) return cf::str("NULL");
    return text;
  }
  return nullptr;
}

void PDEControlDataSetPPDValueString(PDEControlData* r, const cf::String* keyword) {
  if (!r) return;
  if (r->kind == kCtlKindCheckBox) {
    int32_t state;
    if (r->ppdInfo) {
      int32_t index = PPDUIOptionKeyToIndex(r->ppdInfo.get(), keyword);
      if (index < 0) index = r->ppdInfo->defIndex;
      state = PPDUIOptionIndexToCheckBoxState(r->ppdInfo.get(), index);
    } else {
      state = keyword && keyword->equals("True") ? 1 : 0;
    }
    if (auto* b = as<ui::Button>(r)) b->setState(state);
  } else if (isChoiceKind(r->kind)) {
    if (!r->ppdInfo) return;
    int32_t index = PPDUIOptionKeyToIndex(r->ppdInfo.get(), keyword);
    if (index < 0) index = r->ppdInfo->defIndex;
    // Only pop-ups are tested for hidden items. The default is not tested again, so it is selected
    // even if its own item is hidden.
    if (auto* popup = as<ui::PopUpButton>(r)) {
      ui::MenuItem* item = popup->itemAtIndex(index);
      if (item && item->isHidden()) index = r->ppdInfo->defIndex;
    }
    PDEControlDataSetIntValue(r, index, true);
  } else if (isEditKind(r->kind)) {
    setText(r, keyword);
  }
}

cf::String* PDEControlDataGetPPDAliasKey(const PDEControlData* r, const cf::String* keyword) {
  if (!r || !r->ppdInfo || !(r->kind == kCtlKindCheckBox || isChoiceKind(r->kind))) return nullptr;
  return PPDUIOptionKeyToAlias(r->ppdInfo.get(), keyword);
}

int32_t PDEControlDataGetPPDItemCount(const PDEControlData* r) {
  if (!r) return -1;
  return r->ppdInfo ? r->ppdInfo->numChoices : 0;
}

cf::String* PDEControlDataGetPPDDefaultString(const PDEControlData* r, bool alias) {
  if (!r || !r->ppdInfo) return nullptr;
  return alias ? PPDUIOptionGetDefaultAlias(r->ppdInfo.get()) : PPDUIOptionGetDefaultKey(r->ppdInfo.get());
}

int32_t PDEControlDataGetPPDDefaultID(const PDEControlData* r) {
  // 0 is also the index of the first choice, so it does not tell a missing option from a real
  // default.
  return r && r->ppdInfo ? r->ppdInfo->defIndex : 0;
}

void UpdateTicketWithPDEControl(PDEControlData* r, ZTSession* session) {
  if (!r || isEditKind(r->kind) || !r->key || !r->ppdInfo) return;
  int32_t index = PDEControlDataGetIntValue(r, true);
  // The test for a negative value must come first: index != 0 would make the -1 of a missing
  // control look like a box that is on.
  if (r->kind == kCtlKindCheckBox && index >= 0) index = PPDUIOptionCheckBoxStateToIndex(r->ppdInfo.get(), index != 0);
  if (index >= 0) UpdateTicketWithPPDOption(session, r->ppdInfo.get(), index);
}

// Needs a key and a session but no PPD info, and hands on an index of -1 instead of stopping there
// as UpdateTicketWithPDEControl does.
void PDECustomSetJobTicketWithArgument(PDEControlData* control, ZTSession* session) {
  cf::String* key = PDEControlDataKey(control);
  if (!key || !session) return;
  int32_t index = PDEControlDataGetIntValue(control, true);
  // A box's state names its choice by keyword (a box without its option keeps state = index).
  if (PDEControlDataKind(control) == kCtlKindCheckBox && index >= 0)
    index = PPDUIOptionCheckBoxStateToIndex(PDEControlDataPPDInfo(control), index != 0);
  PDECustomSetJobTicketWithOption(session, key, PDEControlDataPPDInfo(control), index);
}
