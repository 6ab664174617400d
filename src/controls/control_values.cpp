#include "controls/control_values.h"

#include "controls/control_table.h"
#include "ui/notification_center.h"  // text_field.h and table_view.h use its Notification
#include "ui/button.h"
#include "ui/matrix.h"
#include "ui/popup_button.h"
#include "ui/table_view.h"
#include "ui/text_field.h"

namespace {

int32_t adjust(int64_t index, bool zeroBased) {
  if (index < 0) return zeroBased ? -1 : 0;
  return static_cast<int32_t>(zeroBased ? index : index + 1);
}

}  // namespace

int32_t PDEControlDataGetIntValue(const PDEControlData* r, bool zeroBased) {
  if (!r) return -1;
  switch (r->kind) {
    case kCtlKindPopupButton: {
      auto* popup = dynamic_cast<ui::PopUpButton*>(r->control);
      if (!popup || !r->ppdInfo) return -1;
      return adjust(popup->indexOfSelectedItem(), zeroBased);
    }
    case kCtlKindRadioGroup: {
      auto* m = dynamic_cast<ui::Matrix*>(r->control);
      if (!m) return -1;
      if (m->numberOfColumns() == 1) return adjust(m->selectedRow(), zeroBased);
      if (m->numberOfRows() == 1) return adjust(m->selectedColumn(), zeroBased);
      return -1;
    }
    case kCtlKindDataBrowser: {
      auto* t = dynamic_cast<ui::TableView*>(r->control);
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
      if (auto* c = dynamic_cast<ui::Control*>(r->control)) return c->intValue();
      return -1;
  }
}

void PDEControlDataSetHidden(PDEControlData* r, bool hidden) {
  if (!r || !r->control) return;
  if (r->kind == kCtlKindDataBrowser) {
    ui::View* clip = r->control->superview();
    if (ui::View* scroll = clip ? clip->superview() : nullptr) scroll->setHidden(hidden);
    return;
  }
  if (r->kind == kCtlKindGroupBox && r->titleLabel) r->titleLabel->setHidden(hidden);
  r->control->setHidden(hidden);
}
