/*
 * Gives a pane's controls one interface for enabling, hiding, counting items and setting icons,
 * whatever view class lies behind them, and prepares controls when a pane is set up. The enabling
 * and item functions choose by the record's kind and then cast its view; a null record or a failed
 * cast does nothing, or yields false or -1. Pane setup fills the controls from the PPD and hides
 * those that start switched off, together with controls related only to them. Stepper setup takes
 * its range and start value from the field beside it.
 */
#include "controls/control_enable.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "cf/locale.h"
#include "base/key_table.h"
#include "controls/control_helpers.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "graphics/image.h"
#include "controls/ppd_menus.h"
#include "printcore/cups_ppd.h"
#include "printcore/pm.h"
#include "store/print_settings.h"
#include "sys/system.h"
#include "ui/notification_center.h"  // text_field.h and table_view.h use its Notification
#include "ui/button.h"
#include "ui/group_box.h"
#include "ui/matrix.h"
#include "ui/popup_button.h"
#include "ui/stepper.h"
#include "ui/table_view.h"
#include "ui/text_field.h"

namespace {

using zt::as;

// Turns a one-based item number into a zero-based index: 3 becomes 2, while 0 and negative numbers
// fall on the first item.
int64_t itemIndex(int32_t item) { return item <= 0 ? 0 : item - 1; }

// The radio cell of an item, or null (also for a shape with no items).
ui::Cell* radioCell(const ui::Matrix* m, int32_t item) {
  // In a single column the item picks the row, in a single row the column. A 2 by 2 matrix has no
  // such order and gives null.
  if (m->numberOfColumns() == 1) return m->cellAtRowColumn(itemIndex(item), 0);
  if (m->numberOfRows() == 1) return m->cellAtRowColumn(0, itemIndex(item));
  return nullptr;
}

// A table sits in a clip view inside a scroll view, hence two steps up. The record's control must
// not be null; the callers check it first.
ui::View* scrollViewOf(const PDEControlData* r) {
  ui::View* clip = r->control->superview();
  return clip ? clip->superview() : nullptr;
}

// Greys only the box's title, not its contents. On the first call for a titled box the title is
// replaced by a separate text label that can be greyed; later calls find the label in the record
// and just switch it.
void enableGroupBox(PDEControlData* r, bool enabled) {
  auto* box = as<ui::GroupBox>(r);
  if (!box) return;
  if (!r->titleLabel && box->titleCell() && box->titlePosition() != ui::TitlePosition::NoTitle) {
    // The title's rectangle is relative to the box but the label goes into the box's parent, so
    // the frame's origin is added: a title at x 8 in a box at x 20 lands at 28. It is read before
    // the title is emptied.
    ui::Rect t = box->titleRect(), f = box->frame();
    cf::Ref<ui::TextField> label = ZTCreateStaticText({t.x + f.x, t.y + f.y, t.width, t.height});
    label->setStringValue(cf::str(box->title()).get());
    label->setFont(box->titleFont());
    if (ui::View* parent = box->superview()) parent->addSubview(label.get());
    r->titleLabel = label;
    box->setTitle("");
  }
  if (r->titleLabel) ZTStaticTextSetEnable(r->titleLabel.get(), enabled);
}

void addOnce(std::vector<int32_t>& ids, int32_t id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

void disableAndHide(PDEControlData* r) {
  PDEControlDataSetEnabled(r, false);
  PDEControlDataSetHidden(r, true);
}

// Digits after the first "." of the reference text; -1 without a ".".
int digitsAfterPoint(const std::string& text) {
  // "12.50" has 5 characters with the point at 2, so 5 - 2 - 1 gives 2; "5." gives 0.
  size_t dot = text.find('.');
  return dot == std::string::npos ? -1 : static_cast<int>(text.size() - dot - 1);
}

// Leading blanks and a plus sign are skipped by hand because from_chars accepts neither. It reads
// a decimal point in every locale and stops at the first character that does not fit, so "12.5 mm"
// gives 12.5. Text without a number, or a number out of range, gives 0.
double leadingNumber(const std::string& text) {
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  if (p < end && *p == '+') ++p;
  double v = 0;
  return std::from_chars(p, end, v).ec == std::errc() ? v : 0;
}

}  // namespace

void PDEControlDataSetEnabled(PDEControlData* r, bool enabled) {
  if (!r || r->kind == kCtlKindSeparator || r->kind == kCtlKindTabs) return;
  // Static text and group boxes are handled by kind before the general cast, as each greys through
  // a text label.
  if (r->kind == kCtlKindStaticText) {
    ZTStaticTextSetEnable(as<ui::TextField>(r), enabled);
  } else if (r->kind == kCtlKindGroupBox) {
    enableGroupBox(r, enabled);
  } else if (auto* c = as<ui::Control>(r)) {
    c->setEnabled(enabled);
  }
}

// The PPD constraint pass repeats this test with a remembered cast, so a change here has to be
// made there too.
bool PDEControlDataIsEnabled(const PDEControlData* r) {
  if (!r || r->kind == kCtlKindSeparator) return false;
  auto* c = as<ui::Control>(r);
  return c && c->isEnabled();
}

void PDEControlDataSetHidden(PDEControlData* r, bool hidden) {
  if (!r || !r->control) return;
  // For a table the surrounding scroll view is hidden, since hiding the table alone would leave
  // the scroll view on screen.
  if (r->kind == kCtlKindDataBrowser) {
    if (ui::View* scroll = scrollViewOf(r)) scroll->setHidden(hidden);
    return;
  }
  // The label that replaced the title is a sibling of the box, not inside it, so it must be hidden
  // separately.
  if (r->kind == kCtlKindGroupBox && r->titleLabel) r->titleLabel->setHidden(hidden);
  r->control->setHidden(hidden);
}

bool PDEControlDataIsHidden(const PDEControlData* r) {
  if (!r || !r->control) return false;
  if (r->kind == kCtlKindDataBrowser) {
    ui::View* scroll = scrollViewOf(r);
    return scroll && scroll->isHidden();
  }
  return r->control->isHidden();
}

// A result of -1 means the control has no countable items, as distinct from 0 for an empty list.
int32_t PDEControlDataItemGetCount(const PDEControlData* r) {
  if (!r) return -1;
  switch (r->kind) {
    case kCtlKindPopupButton:
      if (auto* p = as<ui::PopUpButton>(r)) return static_cast<int32_t>(p->numberOfItems());
      return -1;
    case kCtlKindRadioGroup:
      // Only a single row or column counts, the same shapes radioCell accepts; one of the sides is
      // then 1, so the product is the number of cells.
      if (auto* m = as<ui::Matrix>(r); m && (m->numberOfColumns() == 1 || m->numberOfRows() == 1))
        return static_cast<int32_t>(m->numberOfRows() * m->numberOfColumns());
      return -1;
    case kCtlKindDataBrowser:
      if (auto* t = as<ui::TableView>(r)) return static_cast<int32_t>(t->numberOfRows());
      return -1;
    default:
      return -1;
  }
}

bool PDEControlDataItemIsEnabled(const PDEControlData* r, int32_t item) {
  if (!r) return false;
  switch (r->kind) {
    case kCtlKindPopupButton: {
      auto* p = as<ui::PopUpButton>(r);
      ui::MenuItem* mi = p ? p->itemAtIndex(itemIndex(item)) : nullptr;
      // A separator keeps its place in the numbering but is reported as disabled.
      return mi && !mi->isSeparatorItem() && mi->isEnabled();
    }
    case kCtlKindRadioGroup: {
      auto* m = as<ui::Matrix>(r);
      ui::Cell* cell = m ? radioCell(m, item) : nullptr;
      return cell && cell->isEnabled();
    }
    case kCtlKindDataBrowser:
      if (auto* rows = as<zt::RowEnabling>(r)) return rows->isRowEnabled(itemIndex(item));
      return false;
    default:
      return false;
  }
}

// An item that is not found is left alone, but 0 or a negative number acts on the first item,
// through itemIndex.
void PDEControlDataItemSetEnabled(PDEControlData* r, int32_t item, bool enabled) {
  if (!r) return;
  switch (r->kind) {
    case kCtlKindPopupButton:
      if (auto* p = as<ui::PopUpButton>(r))
        if (ui::MenuItem* mi = p->itemAtIndex(itemIndex(item))) mi->setEnabled(enabled);
      return;
    case kCtlKindRadioGroup:
      if (auto* m = as<ui::Matrix>(r))
        if (ui::Cell* cell = radioCell(m, item)) cell->setEnabled(enabled);
      return;
    case kCtlKindDataBrowser:
      if (auto* rows = as<zt::RowEnabling>(r)) rows->setRowEnabled(itemIndex(item), enabled);
      return;
    default:
      return;
  }
}

void PDEControlDataSetIconByURL(PDEControlData* r, const cf::URL* fileURL) {
  if (r && r->control) CCControlSetIconWithPath(r->control, fileURL);
}

void PDEControlDataSetIcon(PDEControlData* r, cf::Object* image) {
  if (r && r->control) CCControlSetIcon(r->control, image);
}

void PDEControlDataSetIconByIndex(PDEControlData* r, int32_t index, cf::Object* image) {
  auto* popup = as<ui::PopUpButton>(r);
  auto* img = cf::dyn<gfx::Image>(image);
  if (!popup || !img) return;
  // The index goes to the menu as it is, so it is zero-based here, unlike the item numbers above.
  if (ui::MenuItem* item = popup->itemAtIndex(index)) item->setImage(img);
}

namespace {

// The current printer's PPD file, for messages.
std::string ppdFileName(ZTSession* session) {
  pc::PMPrinter printer = nullptr;
  cf::Ref<cf::URL> url;
  pc::PMPrintSession printSession = ZTGetPMPrintSession(session);
  // Each call must succeed and deliver something before the next is made; any failure leads to the
  // general wording below, so the message always has a name to show.
  if (printSession && pc::PMSessionGetCurrentPrinter(printSession, &printer) == 0 && printer &&
      pc::PMPrinterCopyDescriptionURL(printer, cf::str(pc::kPMPPDDescriptionType).get(), &url) == 0 && url)
    return url->path();
  return "the PPD";
}

}  // namespace

void CTblUISetByPPD(CTbl* table, ppd_file_t* ppd, const KEYTABLE_UICST_PPD* keyTable, ZTSession* session) {
  if (!table || !table->records) return;
  // Related controls are only collected in the loop and hidden after it, because a later record
  // may still keep one. If hidden control 5 and shown control 7 both name 12, then 12 stays
  // visible.
  std::vector<int32_t> kept, dropped;
  for (int16_t i = 0; i < table->count; ++i) {
    PDEControlData* r = &table->records[i];
    // A check box shows an option's two states; any other option would be shown wrongly.
    if (r->kind == kCtlKindCheckBox && r->key && ppd)
      if (ppd_option_t* o = ppdFindOption(ppd, r->key->utf8().c_str()); o && o->ui != PPD_UI_BOOLEAN)
        sys::log("%s: check box %d is bound to \"%s\", which is not a Boolean option", ppdFileName(session).c_str(),
                 static_cast<int>(r->id), r->key->utf8().c_str());
    // This also runs for a check box just logged above; the message changes nothing in how it is
    // set up.
    PDECustomSetPPDItemsForControlArgument(r->key.get(), r->kind, r->control, r->ppdInfo.get(), session);
    if (!r->initEnable) disableAndHide(r);
    if (!keyTable) continue;
    // The table has no length and ends at a row without an ID or key. Only the first row for a
    // control is used.
    for (const KEYTABLE_UICST_PPD* row = keyTable; row->controlID != 0 && row->key[0] != '\0'; ++row) {
      if (row->controlID != r->id) continue;
      if (const ST_RELATED_ID* related = row->relatedIDs) {
        // The clamp keeps the loop inside the ID array whatever count the row states; a negative
        // count reads none.
        int32_t n = std::clamp(related->count, 0, kRelatedIDMax);
        for (int32_t k = 0; k < n; ++k) {
          if (related->ids[k] == 0) continue;
          addOnce(r->initEnable ? kept : dropped, related->ids[k]);
        }
      }
      break;
    }
  }
  for (int32_t id : dropped)
    if (std::find(kept.begin(), kept.end(), id) == kept.end())
      if (PDEControlData* r = PDEControlDataGetByID(table, id)) disableAndHide(r);
}

bool IsMetric() { return cf::usesMetricSystem(); }

void PDEControlDataInitLittleArrow(PDEControlData* stepperRecord, PDEControlData* field, bool inch) {
  if (!field) return;
  // Done before the stepper is looked at, so a field without one still gets its default.
  PDEControlDataSetDefault(field);
  auto* stepper = as<ui::Stepper>(stepperRecord);
  if (!stepper) return;
  // Inches need both the caller's flag and a locale that is not metric.
  const bool inches = inch && !IsMetric();
  double minValue = field->minValue, maxValue = field->maxValue;
  if (inches) {
    // The record's limits are in millimetres, so a maximum of 254 becomes 10 inches.
    minValue /= 25.4;
    maxValue /= 25.4;
  }
  stepper->setValueWraps(false);
  stepper->setMinValue(minValue);
  stepper->setMaxValue(maxValue);
  const std::string reference = field->defString ? field->defString->utf8() : std::string();
  // Without a default text the stepper is given 0 and its increment is left as it was.
  stepper->setDoubleValue(leadingNumber(reference));
  if (field->defString) {
    int digits = digitsAfterPoint(reference);
    // A reference text ending in "." steps by whole units, as one without a point.
    double increment = digits >= 1 ? 1.0 / (10.0 * digits) : 1.0;
    if (inches) increment /= 10;
    stepper->setIncrement(increment);
  }
}
