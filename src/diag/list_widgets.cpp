/*
 * Presents the summaries of a pane's sub-windows as a two-level outline, and adds an icon cell, a
 * table whose rows can be disabled, and helpers that set a control's state from an object. The
 * outline view asks for its top-level count, and that question builds the entries from the
 * sub-windows when there are none; Reset empties them so that the next question builds them anew.
 * Entries and sub-windows are matched by position through the use flags, so both must change
 * together. initialize attaches everything to an outline view and terminate undoes it.
 */
#include "diag/list_widgets.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "cf/dictionary.h"
#include "cf/number.h"
#include "runtime/class_registry.h"
#include "ui/render.h"
#include "ui/scroll_view.h"
#include "ui/window.h"

namespace zt {

namespace {

// The static strings keep the returned pointers valid after the call. A name that is neither of
// the first two gets the table's.
const char* registeredName(const char* plain) {
  // One name per class, made once.
  static const std::string outline = rt::frameworkClassName(ZTOutlineView::kPlainClassName);
  static const std::string cell = rt::frameworkClassName(IconedCell::kPlainClassName);
  static const std::string table = rt::frameworkClassName(ZTTableView::kPlainClassName);
  std::string_view p(plain);
  return p == ZTOutlineView::kPlainClassName ? outline.c_str() : p == IconedCell::kPlainClassName ? cell.c_str() : table.c_str();
}

// An entry's rows: the one value of its one-entry dictionary.
cf::Array* rowsOf(const cf::Object* root) {
  auto* d = cf::dyn<cf::Dictionary>(root);
  // A label/value row is a dictionary too, but it has two keys, so this count tells an entry from
  // a row.
  if (!d || d->count() != 1) return nullptr;
  return cf::dyn<cf::Array>(d->entries().begin()->second.get());
}

const std::string* nameOf(const cf::Object* root) {
  auto* d = cf::dyn<cf::Dictionary>(root);
  if (!d || d->count() != 1) return nullptr;
  // Points at the key inside the dictionary, so the result must not outlive the entry.
  return &d->entries().begin()->first;
}

// Keeps a shared object alive across a call that may release it; objects that nobody owns by
// reference (on the stack, inside others) are left alone.
template <class T>
cf::Ref<T> hold(T* p) {
  return p && p->retainCount() > 0 ? cf::Ref<T>(p) : cf::Ref<T>();
}

// A boolean number's value; empty for anything else.
std::optional<bool> flagValue(const cf::Object* flag) {
  if (auto* b = cf::dyn<cf::Boolean>(flag)) return b->value();
  // Only zero gives false: 1, -1 and 0.5 all give true.
  if (auto* n = cf::dyn<cf::Number>(flag)) return n->doubleValue() != 0;
  return std::nullopt;
}

}  // namespace

// ---- ZTOutlineView

ZTOutlineView::ZTOutlineView() : mRootItem(cf::MutableArray::create()) {
  // The name must equal the one initialize hands to setDoubleAction, since the outline finds the
  // method by it.
  registerAction("DoubleAction:", [this](cf::Object* sender) { DoubleAction(sender); });
}

// The outline view is borrowed and may live longer; without this it would keep pointers to a
// destroyed data source, delegate and target.
ZTOutlineView::~ZTOutlineView() { terminate(); }

const char* ZTOutlineView::className() const { return registeredName(kPlainClassName); }

void ZTOutlineView::initialize(ui::OutlineView* outlineView, ZTSummaryPane* window, ZTSummaryWindow* const* windows,
                               int32_t count) {
  // Detaches from the previous outline view, so that a second initialize does not leave that one
  // pointing here. expandFlg is not reset, so the expanded state carries over.
  terminate();
  if (!windows || count < 0) count = 0;
  mWindow = window;
  sWindowTbl.assign(windows, windows + count);
  sWindowTblCount = count;
  sWindowUseFlg.assign(static_cast<size_t>(count), 0);
  mRootItem->removeAll();
  reloadFlg = 0;
  mOutlineView = outlineView;
  if (!outlineView) return;
  outlineView->setDelegate(this);
  // A selected entry is its header plus its visible rows, which takes more than one selected row.
  outlineView->setAllowsMultipleSelection(true);
  outlineView->setTarget(this);
  outlineView->setDoubleAction("DoubleAction:");
  // Set last, when the window table and the flags are filled, so that questions the outline view
  // asks at once can be answered.
  outlineView->setDataSource(this);
}

// A window gets flag 1 and one entry, or flag 0 and none. If the second of three windows has no
// summary lines, the flags are 1, 0, 1 and the third window is entry 1. selectWindow and
// DoubleAction count entries by these flags.
void ZTOutlineView::makeRootItem() {
  mRootItem->removeAll();
  for (size_t i = 0; i < sWindowTbl.size(); ++i) {
    sWindowUseFlg[i] = 0;
    ZTSummaryWindow* w = sWindowTbl[i];
    if (!w) continue;
    // Has to precede summary, which would otherwise describe the values loaded earlier.
    w->SpReLoadJobTicketAndPreferences();
    auto titles = cf::MutableArray::create();
    auto values = cf::MutableArray::create();
    w->summary(titles.get(), values.get(), false);
    if (titles->count() == 0) continue;
    auto rows = cf::MutableArray::create();
    for (int64_t j = 0; j < titles->count(); ++j) {
      // A title without its value keeps its line, with an empty value.
      cf::Object* value = values->at(j);
      cf::Dictionary::Map row{{"Label", cf::Ref<cf::Object>(titles->at(j))},
                              {"Value", value ? cf::Ref<cf::Object>(value) : cf::Ref<cf::Object>(cf::str(""))}};
      rows->append(cf::Ref<cf::Object>(cf::Dictionary::create(std::move(row))));
    }
    cf::Ref<cf::String> name = w->summaryName();
    // A window without a name gets an empty key, so the dictionary still has the single entry that
    // rowsOf and nameOf insist on.
    cf::Dictionary::Map root{{name ? name->utf8() : std::string(), cf::Ref<cf::Object>(rows)}};
    mRootItem->append(cf::Ref<cf::Object>(cf::Dictionary::create(std::move(root))));
    sWindowUseFlg[i] = 1;
  }
  reloadFlg = 1;
}

void ZTOutlineView::allExpandItem() {
  // Remembered even without an outline view, because Reset reads it to decide whether the rebuilt
  // entries are expanded.
  expandFlg = 1;
  if (mOutlineView) mOutlineView->expandItem(nullptr);
}

void ZTOutlineView::allCollapseItem() {
  expandFlg = 0;
  if (mOutlineView) mOutlineView->collapseItem(nullptr);
}

void ZTOutlineView::Reset() {
  if (mOutlineView) {
    // The outline remembers expanded items; the old entries must not stay behind in it.
    mOutlineView->deselectAll();
    if (mOutlineView->outlineDataSource() == this) mOutlineView->collapseItem(nullptr);
  }
  // Emptying the list is what makes the reload below rebuild it: the count question calls
  // makeRootItem only when no entries exist.
  mRootItem->removeAll();
  std::fill(sWindowUseFlg.begin(), sWindowUseFlg.end(), 0);
  reloadFlg = 0;
  if (!mOutlineView) return;
  mOutlineView->reloadData();
  if (expandFlg) mOutlineView->expandItem(nullptr);
}

// Compares pointers, not contents, so two entries with the same name and lines stay distinct.
int64_t ZTOutlineView::rootIndexOf(const cf::Object* item) const {
  if (!item) return -1;
  for (int64_t i = 0; i < mRootItem->count(); ++i)
    if (mRootItem->at(i) == item) return i;
  return -1;
}

int64_t ZTOutlineView::entryOfRow(int64_t row) const {
  if (!mOutlineView) return -1;
  cf::Object* item = mOutlineView->itemAtRow(row);
  int64_t i = rootIndexOf(item);
  // The outline has two levels, so an item that is not an entry can only be a row whose direct
  // parent is one. An invalid row ends in -1.
  return i >= 0 ? i : rootIndexOf(mOutlineView->parentForItem(item));
}

ZTSummaryWindow* ZTOutlineView::selectWindow() {
  if (!mOutlineView) return nullptr;
  int64_t row = mOutlineView->clickedRow();
  if (row < 0) row = mOutlineView->selectedRow();
  int64_t entry = entryOfRow(row);
  if (entry < 0) return nullptr;
  // Entries are the windows that produced a summary, in table order.
  for (size_t i = 0; i < sWindowTbl.size(); ++i)
    if (sWindowUseFlg[i] && entry-- == 0) return sWindowTbl[i];
  return nullptr;
}

void ZTOutlineView::DoubleAction(cf::Object*) {
  ZTSummaryWindow* win = selectWindow();
  if (!win) return;
  if (mWindow) {
    std::optional<bool> perform = mWindow->CMPerformDoubleAction(win);
    // Only an explicit false stops here; an empty answer means the pane has no opinion, and the
    // window opens.
    if (perform && !*perform) return;
  }
  // Entries are re-made after the window closed: remember them by their windows.
  std::set<ZTSummaryWindow*> expanded;
  // Runs alongside the window index but advances only at flagged windows, which keeps it equal to
  // the index in mRootItem.
  int64_t entry = 0;
  for (size_t i = 0; i < sWindowTbl.size(); ++i)
    if (sWindowUseFlg[i]) {
      if (mOutlineView && mOutlineView->isItemExpanded(mRootItem->at(entry))) expanded.insert(sWindowTbl[i]);
      ++entry;
    }
  // The pane may drop its reference while the window is open, and the members are still read
  // afterwards.
  auto keep = hold(this);
  win->willShow(nullptr, false);
  if (!mOutlineView) return;  // terminated while the window was open
  // Done whatever willShow returned, so a cancelled window also leads to fresh entries. The flags
  // may differ afterwards, hence the new count below.
  Reset();
  entry = 0;
  int64_t clicked = -1;
  for (size_t i = 0; i < sWindowTbl.size(); ++i)
    if (sWindowUseFlg[i]) {
      if (expanded.contains(sWindowTbl[i])) mOutlineView->expandItem(mRootItem->at(entry));
      if (sWindowTbl[i] == win) clicked = entry;
      ++entry;
    }
  if (clicked >= 0) selectEntry(clicked);
}

// Walks up to the nearest level 0 row, then down to the one after it. With levels 0, 1, 1, 0, 1,
// row 2 gives 0 to 2 and row 3 gives 3 to 4. A collapsed entry gives its header alone. On false
// the out values are untouched.
bool ZTOutlineView::mGetSelectedRowRange(int64_t row, int64_t* firstRow, int64_t* lastRow) {
  if (!mOutlineView) return false;
  int64_t n = mOutlineView->numberOfRows();
  if (row < 0 || row >= n) return false;
  int64_t first = row;
  while (first > 0 && mOutlineView->levelForRow(first) != 0) --first;
  int64_t last = row + 1;
  while (last < n && mOutlineView->levelForRow(last) != 0) ++last;
  if (firstRow) *firstRow = first;
  if (lastRow) *lastRow = last - 1;
  return true;
}

void ZTOutlineView::mSelectionRange() {
  if (!mOutlineView || selecting_ || mOutlineView->numberOfSelectedRows() == 0) return;
  int64_t first = 0, last = 0;
  if (!mGetSelectedRowRange(mOutlineView->selectedRow(), &first, &last)) return;
  std::set<int64_t> rows;
  for (int64_t r = first; r <= last; ++r) rows.insert(r);
  if (rows == mOutlineView->selectedRowIndexes()) return;
  // Changing the selection can notify the delegate, which calls this method again; the flag ends
  // that nested call at the top.
  selecting_ = true;
  mOutlineView->selectRowIndexes(rows, false);
  selecting_ = false;
}

void ZTOutlineView::selectEntry(int64_t entry) {
  if (!mOutlineView) return;
  // An entry without a row yields an index that the range check below rejects, leaving the
  // selection as it was.
  int64_t row = mOutlineView->rowForItem(mRootItem->at(entry));
  int64_t first = 0, last = 0;
  if (!mGetSelectedRowRange(row, &first, &last)) return;
  std::set<int64_t> rows;
  for (int64_t r = first; r <= last; ++r) rows.insert(r);
  selecting_ = true;
  mOutlineView->selectRowIndexes(rows, false);
  selecting_ = false;
}

void ZTOutlineView::terminate() {
  if (ui::OutlineView* ov = mOutlineView) {
    // Cleared before the outline view is touched, so callbacks during the collapse, such as a
    // selection change, find no outline and return.
    mOutlineView = nullptr;
    // Each role is withdrawn only if this object still holds it, so a successor already installed
    // is left in place. The collapse comes while the entries still exist, since the outline refers
    // to them.
    if (ov->outlineDataSource() == this) {
      ov->collapseItem(nullptr);
      ov->setDataSource(nullptr);
    }
    if (ov->outlineDelegate() == this) ov->setDelegate(nullptr);
    if (ov->target() == this) {
      ov->setTarget(nullptr);
      ov->setDoubleAction({});
    }
  }
  mRootItem->removeAll();
  mWindow = nullptr;
  sWindowTbl.clear();
  sWindowTblCount = 0;
  sWindowUseFlg.clear();
  reloadFlg = 0;
}

int64_t ZTOutlineView::outlineViewNumberOfChildrenOfItem(ui::OutlineView*, cf::Object* item) {
  if (!item) {
    // If no window has anything to summarise, the list stays empty and every such question reloads
    // all windows again.
    if (mRootItem->count() == 0) makeRootItem();
    return mRootItem->count();
  }
  if (rootIndexOf(item) < 0) return 0;
  cf::Array* rows = rowsOf(item);
  return rows ? rows->count() : 0;
}

cf::Object* ZTOutlineView::outlineViewChildOfItem(ui::OutlineView*, int64_t index, cf::Object* item) {
  // The outline gets borrowed pointers that mRootItem keeps alive, which is why Reset collapses
  // the outline before emptying the list.
  if (!item) return mRootItem->at(index);
  if (rootIndexOf(item) < 0) return nullptr;
  cf::Array* rows = rowsOf(item);
  return rows ? rows->at(index) : nullptr;
}

bool ZTOutlineView::outlineViewIsItemExpandable(ui::OutlineView*, cf::Object* item) { return rootIndexOf(item) >= 0; }

cf::Ref<cf::Object> ZTOutlineView::outlineViewObjectValueForTableColumnByItem(ui::OutlineView*, ui::TableColumn* column,
                                                                              cf::Object* item) {
  // The conditional makes a temporary string, and binding it to the reference extends its life to
  // the end of the function.
  const std::string& id = column ? column->identifier() : std::string();
  if (rootIndexOf(item) >= 0) {
    const std::string* name = nameOf(item);
    if (id == "Label" && name) return cf::str(*name);
  } else if (auto* row = cf::dyn<cf::Dictionary>(item)) {
    if (id == "Label" || id == "Value")
      if (cf::Object* v = row->get(id)) return cf::Ref<cf::Object>(v);
  }
  // Reached for an entry outside the Label column, for an unknown column and for a null item.
  return cf::str("---");
}

void ZTOutlineView::outlineViewSelectionDidChange(ui::Notification*) { mSelectionRange(); }

// ---- IconedCell

IconedCell::IconedCell() = default;

const char* IconedCell::className() const { return registeredName(kPlainClassName); }

void IconedCell::setIconFont(ui::Font font) { mFont = std::move(font); }

void IconedCell::setEnabled(bool enabled) {
  mIsDisable = enabled ? 0 : 1;
  ui::Cell::setEnabled(enabled);
}

void IconedCell::setOwner(ui::TableView* table) { mTable = table; }

void IconedCell::drawInteriorWithFrame(ui::Painter& p, ui::Rect frame, const ui::View*) const {
  ui::Rect text = frame;
  // The icon is as tall as a line of text; the painter draws images upright in flipped and
  // unflipped views alike.
  if (gfx::Image* img = image()) {
    // With a 17 high frame and font size 11, the side is ceil(13.75) = 14 and the icon sits 1.5
    // from the edge. The text then starts 21 from the left: 14 + 5, plus the 2 added when drawing.
    // The max calls keep narrow columns from giving negative widths.
    double side = std::min(frame.height, std::ceil(mFont.size * 1.25));
    p.drawImage(*img, {frame.x + 2, frame.y + (frame.height - side) / 2, side, side});
    text.x += side + 5;
    text.width = std::max(0.0, text.width - side - 5);
  }
  // Disabled wins over highlighted, so a selected cell in a disabled row keeps the disabled
  // colour.
  ui::Color ink = mIsDisable ? ui::colors::disabledText : isHighlighted() ? ui::Color{1, 1, 1, 1} : ui::colors::text;
  p.drawText(stringValue()->utf8(), {text.x + 2, text.y, std::max(0.0, text.width - 4), text.height}, mFont,
             p.ink(ink), alignment());
}

cf::Ref<ui::Cell> IconedCell::copyCell() const {
  auto c = cf::make<IconedCell>();
  // Covers the base part only; a field added to this class must be copied by hand below, or copies
  // lose it.
  copyInto(*c);
  c->mFont = mFont;
  c->mTable = mTable;
  c->mIsDisable = mIsDisable;
  return c;
}

// ---- ZTTableView

ZTTableView::ZTTableView() = default;
ZTTableView::ZTTableView(ui::Rect frame) : ui::TableView(frame) {}

const char* ZTTableView::className() const { return registeredName(kPlainClassName); }

void ZTTableView::setEnabled(bool enabled) {
  // Stored before the base class runs, so an isEnabled call from there already sees the new state.
  // The row flags are separate and keep their values.
  mEnable = enabled ? 1 : 0;
  ui::TableView::setEnabled(enabled);
  setNeedsDisplay();
}

bool ZTTableView::isEnabled() const { return mEnable != 0; }

bool ZTTableView::acceptsFirstResponder() const { return isEnabled(); }

void ZTTableView::setEnabledRow(int64_t row, bool enable) {
  int64_t n = numberOfRows();
  // A changed row count discards earlier settings. If row 1 of 3 was disabled and the table grows
  // to 5, the next call enables every row before applying its own, so callers must set all rows
  // again.
  if (n != mRowsCount || static_cast<int64_t>(mEnableRows.size()) != n) {
    mEnableRows.assign(static_cast<size_t>(n), 1);
    mRowsCount = static_cast<int32_t>(n);
  }
  if (row < 0 || row >= n) return;
  mEnableRows[static_cast<size_t>(row)] = enable ? 1 : 0;
  setNeedsDisplay();
}

uint8_t ZTTableView::isEnabledRow(int64_t row) const {
  // Rows the flags do not know (added since) count as enabled.
  if (row < 0 || row >= static_cast<int64_t>(mEnableRows.size())) return 1;
  return mEnableRows[static_cast<size_t>(row)];
}

void ZTTableView::setCellData(ui::Cell* cell, int64_t row) const {
  // Sets the state both ways, so a cell used for several rows does not carry one row's disabled
  // look to the next.
  if (cell) cell->setEnabled(isEnabledRow(row) != 0);
}

void ZTTableView::willDisplayCell(ui::Cell* cell, ui::TableColumn* column, int64_t row) {
  setCellData(cell, row);
  ui::TableView::willDisplayCell(cell, column, row);
}

void ZTTableView::keyDown(const ui::Event& e) {
  auto keep = hold(this);
  ui::TableView::keyDown(e);
  // The base class goes first; if the key selected a row, or one was selected already, the table
  // does not scroll here.
  if (numberOfSelectedRows() != 0 || e.characters.size() != 1) return;
  char16_t k = e.characters[0];
  bool vertical = k == ui::keys::UpArrow || k == ui::keys::DownArrow;
  if (!vertical && k != ui::keys::LeftArrow && k != ui::keys::RightArrow) return;
  ui::ScrollView* scroll = enclosingScrollView();
  if (!scroll) return;
  ui::Scroller* scroller = vertical ? scroll->verticalScroller() : scroll->horizontalScroller();
  if (!scroller || !scroller->isEnabled()) return;
  auto part = k == ui::keys::UpArrow || k == ui::keys::LeftArrow ? ui::ScrollerPart::DecrementLine
                                                                 : ui::ScrollerPart::IncrementLine;
  // Scrolls by faking a click in the middle of the scroller's line part, so the step is the
  // scroller's own. The location is converted because mouse events carry window coordinates.
  ui::Event click;
  click.type = ui::Event::Type::MouseDown;
  click.location = scroller->convertPointToWindow(ui::center(scroller->rectForPart(part)));
  click.window = window();
  click.timestamp = e.timestamp;
  scroller->mouseDown(click);
}

// ---- the control extension

void setEnabledWithObject(ui::Responder* control, const cf::Object* flag) {
  std::optional<bool> v = flagValue(flag);
  if (!v) return;
  if (auto* view = ui::as<ui::View>(control)) view->setEnabled(*v);
  else if (auto* cell = ui::as<ui::Cell>(control)) cell->setEnabled(*v);
}

void setHiddenWithObject(ui::Responder* control, const cf::Object* flag) {
  std::optional<bool> v = flagValue(flag);
  if (!v) return;
  // Unlike the enabled state, this reaches views only; a cell is left unchanged.
  if (auto* view = ui::as<ui::View>(control)) view->setHidden(*v);
}

namespace diag {

void registerListWidgetClasses(rt::Registry& registry) {
  // The names registered here come from the same constants as className(), so the two agree.
  rt::ClassBuilder<ZTOutlineView>(rt::frameworkClassName(ZTOutlineView::kPlainClassName), ui::Responder::kClassName)
      .selectors({"initialize:Window:SummaryWindows:SummaryWindowsCount:", "makeRootItem", "allExpandItem",
                  "allCollapseItem", "Reset", "selectWindow", "DoubleAction:", "mSelectionRange",
                  "mGetSelectedRowRange:FirstRow:LastRow:", "terminate", "outlineView:numberOfChildrenOfItem:",
                  "outlineView:child:ofItem:", "outlineView:isItemExpandable:",
                  "outlineView:objectValueForTableColumn:byItem:", "outlineViewSelectionDidChange:"})
      .add(registry);
  rt::ClassBuilder<IconedCell>(rt::frameworkClassName(IconedCell::kPlainClassName), ui::Cell::kClassName)
      .selectors({"setIconFont:", "setEnabled:", "setOwner:", "drawInteriorWithFrame:inView:"})
      .add(registry);
  rt::ClassBuilder<ZTTableView>(rt::frameworkClassName(ZTTableView::kPlainClassName), ui::TableView::kClassName)
      .selectors({"setEnabled:", "isEnabled", "acceptsFirstResponder", "setEnabledRow:Enable:", "isEnabledRow:",
                  "setCellData:Row:", "keyDown:"})
      .add(registry);
  // Registered on the control base, so the action is not tied to the widgets above.
  ui::Responder::addClassAction<ui::Control>(
      "setEnabledWithObject:", [](ui::Control& c, cf::Object* flag) { setEnabledWithObject(&c, flag); });
  ui::Responder::addClassAction<ui::Control>(
      "setHiddenWithObject:", [](ui::Control& c, cf::Object* flag) { setHiddenWithObject(&c, flag); });
}

}  // namespace diag

}  // namespace zt
