/*
 * Flattens a data source's tree into the table's rows and keeps the set of expanded items apart
 * from that row list. A reload marks the list stale, and the next row query walks the source
 * again, descending only into expanded items. Expanding and collapsing ask the delegate, change
 * expanded_, then reload and put the selection back on the same items. Drawing, cell layout and
 * clicks each work out the triangle's place from the row's level, so their offsets must agree.
 */
#include "ui/outline_view.h"
#include "ui/keep_alive.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/render.h"

namespace ui {

OutlineView::OutlineView() = default;
OutlineView::OutlineView(Rect frame) : TableView(frame) {}
OutlineView::~OutlineView() = default;

void OutlineView::setDataSource(OutlineViewDataSource* d) {
  outlineSource_ = d;
  reloadData();
}

TableColumn* OutlineView::outlineTableColumn() const {
  if (outlineColumn_) return outlineColumn_;
  return tableColumns().empty() ? nullptr : tableColumns().front().get();
}

void OutlineView::reloadData() {
  loaded_ = false;
  TableView::reloadData();
}

void OutlineView::reloadItem(cf::Object*, bool) { reloadData(); }

// Depth-first walk: an item's row is stored before those of its children. With roots A and D, and
// A expanded over B and C, the rows and levels are A 0, B 1, C 1, D 0. The raw parent pointer
// stays good because the parent's own earlier row holds a reference.
void OutlineView::appendChildren(cf::Object* parent, int64_t level) {
  if (level > 64) return;  // a data source that answers a cycle
  int64_t n = outlineSource_->outlineViewNumberOfChildrenOfItem(this, parent);
  for (int64_t i = 0; i < n; ++i) {
    cf::Object* child = outlineSource_->outlineViewChildOfItem(this, i, parent);
    // Null answers get no row, so no stored item is null and rowForItem(nullptr) gives -1.
    if (!child) continue;
    visible_.push_back({cf::Ref<cf::Object>(child), parent, level});
    if (isItemExpanded(child)) appendChildren(child, level + 1);
  }
}

void OutlineView::ensureRows() const {
  if (loaded_) return;
  auto* self = const_cast<OutlineView*>(this);
  self->visible_.clear();
  // Set before the walk: a row query the data source makes meanwhile sees the rows so far instead
  // of starting another walk.
  self->loaded_ = true;
  if (outlineSource_) self->appendChildren(nullptr, 0);
}

int64_t OutlineView::loadRowCount() {
  loaded_ = false;
  ensureRows();
  return static_cast<int64_t>(visible_.size());
}

cf::Object* OutlineView::itemAtRow(int64_t row) const {
  ensureRows();
  if (row < 0 || row >= static_cast<int64_t>(visible_.size())) return nullptr;
  return visible_[static_cast<size_t>(row)].item.get();
}

int64_t OutlineView::rowForItem(const cf::Object* item) const {
  ensureRows();
  for (size_t i = 0; i < visible_.size(); ++i)
    if (visible_[i].item.get() == item) return static_cast<int64_t>(i);
  return -1;
}

int64_t OutlineView::levelForRow(int64_t row) const {
  ensureRows();
  if (row < 0 || row >= static_cast<int64_t>(visible_.size())) return -1;
  return visible_[static_cast<size_t>(row)].level;
}

int64_t OutlineView::levelForItem(const cf::Object* item) const { return levelForRow(rowForItem(item)); }

// Null means either a root item or an item that has no row; rowForItem tells them apart.
cf::Object* OutlineView::parentForItem(const cf::Object* item) const {
  int64_t r = rowForItem(item);
  return r < 0 ? nullptr : visible_[static_cast<size_t>(r)].parent;
}

bool OutlineView::isExpandable(cf::Object* item) {
  return item && outlineSource_ && outlineSource_->outlineViewIsItemExpandable(this, item);
}

bool OutlineView::isItemExpanded(const cf::Object* item) const {
  for (auto& e : expanded_)
    if (e.get() == item) return true;
  return false;
}

// The delegate's refusal also stops the descent into the children. An item already expanded is not
// asked about or announced again, but its children are still visited. Observers hear of the change
// before expandItem reloads the rows.
void OutlineView::expandOne(cf::Object* item, bool children) {
  if (!isExpandable(item)) return;
  if (!isItemExpanded(item)) {
    if (outlineDelegate_ && !outlineDelegate_->outlineViewShouldExpandItem(this, item)) return;
    expanded_.push_back(cf::Ref<cf::Object>(item));
    auto info = cf::MutableDictionary::create();
    info->set("Item", item);
    auto n = Notification::create(kOutlineViewItemDidExpandNotification, this, info.get());
    if (outlineDelegate_) outlineDelegate_->outlineViewItemDidExpand(n.get());
    NotificationCenter::defaultCenter().postNotification(n.get());
  }
  if (children) {
    int64_t n = outlineSource_->outlineViewNumberOfChildrenOfItem(this, item);
    for (int64_t i = 0; i < n; ++i) expandOne(outlineSource_->outlineViewChildOfItem(this, i, item), true);
  }
}

// Children go first, and only through expanded items: whatever is expanded below a collapsed item
// stays in expanded_. A child the delegate refuses to collapse does not stop its parent.
void OutlineView::collapseOne(cf::Object* item, bool children) {
  if (!isItemExpanded(item)) return;
  if (outlineDelegate_ && !outlineDelegate_->outlineViewShouldCollapseItem(this, item)) return;
  // expanded_ may own the last reference, and the item is still needed for the notification after
  // the erase.
  auto keep = detail::hold(item);
  if (children && outlineSource_) {
    int64_t n = outlineSource_->outlineViewNumberOfChildrenOfItem(this, item);
    for (int64_t i = 0; i < n; ++i) collapseOne(outlineSource_->outlineViewChildOfItem(this, i, item), true);
  }
  std::erase_if(expanded_, [&](const cf::Ref<cf::Object>& e) { return e.get() == item; });
  auto info = cf::MutableDictionary::create();
  info->set("Item", item);
  auto n = Notification::create(kOutlineViewItemDidCollapseNotification, this, info.get());
  if (outlineDelegate_) outlineDelegate_->outlineViewItemDidCollapse(n.get());
  NotificationCenter::defaultCenter().postNotification(n.get());
}

// Selection follows the items: rows are re-found after the tree changed shape.
template <class F>
static void keepingSelection(OutlineView* ov, F change) {
  // Held by reference because the reload drops the row list that kept these items alive.
  std::vector<cf::Ref<cf::Object>> items;
  for (int64_t r : ov->selectedRowIndexes()) items.push_back(cf::Ref<cf::Object>(ov->itemAtRow(r)));
  change();
  ov->reloadData();
  std::set<int64_t> rows;
  // Items that lost their row are left out. If B is selected at row 1 and A above it opens with
  // two children, B is found at row 3.
  for (auto& i : items)
    if (int64_t r = ov->rowForItem(i.get()); r >= 0) rows.insert(r);
  ov->selectRowIndexes(rows, false);
  if (rows.empty()) ov->deselectAll();
}

void OutlineView::expandItem(cf::Object* item, bool children) {
  if (!outlineSource_) return;
  keepingSelection(this, [&] {
    if (item) {
      expandOne(item, children);
    } else {
      int64_t n = outlineSource_->outlineViewNumberOfChildrenOfItem(this, nullptr);
      // Gathered and held before any expansion, as delegate and observers run between one root and
      // the next.
      std::vector<cf::Ref<cf::Object>> roots;
      for (int64_t i = 0; i < n; ++i) roots.push_back(cf::Ref<cf::Object>(outlineSource_->outlineViewChildOfItem(this, i, nullptr)));
      for (auto& r : roots) expandOne(r.get(), children);
    }
  });
}

void OutlineView::collapseItem(cf::Object* item, bool children) {
  if (!outlineSource_) return;
  keepingSelection(this, [&] {
    if (item) {
      collapseOne(item, children);
    } else {
      // A copy, since collapseOne erases from expanded_ during the loop.
      auto all = expanded_;
      for (auto& e : all)
        if (!parentForItem(e.get())) collapseOne(e.get(), children);
    }
  });
}

cf::Ref<cf::Object> OutlineView::objectValueAt(int64_t column, int64_t row) {
  cf::Object* item = itemAtRow(row);
  if (!outlineSource_ || !item || column < 0 || column >= numberOfColumns()) return {};
  return outlineSource_->outlineViewObjectValueForTableColumnByItem(this, tableColumns()[static_cast<size_t>(column)].get(), item);
}

void OutlineView::willDisplayCell(Cell* cell, TableColumn* column, int64_t row) {
  if (outlineDelegate_) outlineDelegate_->outlineViewWillDisplayCellForTableColumnItem(this, cell, column, itemAtRow(row));
}

bool OutlineView::shouldSelectRow(int64_t row) {
  return !outlineDelegate_ || outlineDelegate_->outlineViewShouldSelectItem(this, itemAtRow(row));
}

// The delegate gets a new notification under the outline view's own name; the table's is not
// passed on.
void OutlineView::selectionDidChange(Notification* n) {
  auto on = Notification::create(kOutlineViewSelectionDidChangeNotification, this);
  if (outlineDelegate_) outlineDelegate_->outlineViewSelectionDidChange(on.get());
  (void)n;
}

Rect OutlineView::contentFrameOfCell(int64_t column, int64_t row) const {
  Rect f = frameOfCellAtColumnRow(column, row);
  TableColumn* oc = outlineTableColumn();
  if (!oc || column != columnWithIdentifier(oc->identifier())) return f;
  // Indent plus the 12 units of the triangle's box: level 2 at 16 per level gives 44, so a cell
  // 100 wide keeps 56 and one 30 wide gets width 0.
  double in = levelForRow(row) * indent_ + 12;
  return {f.x + in, f.y, std::max(0.0, f.width - in), f.height};
}

void OutlineView::mouseDown(const Event& e) {
  Point p = convertPointFromWindow(e.location);
  int64_t row = rowAtPoint(p);
  TableColumn* oc = outlineTableColumn();
  cf::Object* item = row >= 0 ? itemAtRow(row) : nullptr;
  if (item && oc && isEnabled() && columnAtPoint(p) == columnWithIdentifier(oc->identifier()) && isExpandable(item)) {
    // The triangle's box, as drawn.
    Rect f = frameOfCellAtColumnRow(columnWithIdentifier(oc->identifier()), row);
    double x = f.x + levelForRow(row) * indent_;
    // Half-open range: at level 1 with indent 16 it covers 16 to just under 28 from the cell's
    // left edge. A hit returns early, so the click does not reach the table's own handling.
    if (p.x >= x && p.x < x + 12) {
      // Toggling rebuilds the rows, which releases the row's reference to the item.
      cf::Ref<cf::Object> keep(item);
      isItemExpanded(item) ? collapseItem(item) : expandItem(item);
      return;
    }
  }
  TableView::mouseDown(e);
}

void OutlineView::keyDown(const Event& e) {
  if (e.characters.size() == 1 && isEnabled() &&
      (e.characters[0] == keys::RightArrow || e.characters[0] == keys::LeftArrow)) {
    int64_t row = selectedRow();
    cf::Object* item = row >= 0 ? itemAtRow(row) : nullptr;
    if (item && isExpandable(item)) {
      cf::Ref<cf::Object> keep(item);
      e.characters[0] == keys::RightArrow ? expandItem(item) : collapseItem(item);
    }
    // The arrow is used up even when nothing is selected or the item cannot expand.
    return;
  }
  TableView::keyDown(e);
}

void OutlineView::draw(Painter& p) const {
  TableView::draw(p);
  // Disclosure triangles in the outline column.
  TableColumn* oc = outlineTableColumn();
  if (!oc) return;
  int64_t col = columnWithIdentifier(oc->identifier());
  auto* self = const_cast<OutlineView*>(this);
  for (int64_t r = 0; r < numberOfRows(); ++r) {
    cf::Object* item = itemAtRow(r);
    if (!self->isExpandable(item)) continue;
    Rect f = frameOfCellAtColumnRow(col, r);
    // The extra 2 centres the 8 wide open mark in the 12 wide box that mouseDown tests.
    double x = f.x + levelForRow(r) * indent_ + 2, y = f.y + f.height / 2;
    Color ink = isRowSelected(r) ? Color{1, 1, 1, 1} : p.ink(colors::text);
    if (isItemExpanded(item)) {
      p.line({x, y - 2}, {x + 4, y + 3}, ink, 1.5);
      p.line({x + 4, y + 3}, {x + 8, y - 2}, ink, 1.5);
    } else {
      p.line({x + 2, y - 4}, {x + 6, y}, ink, 1.5);
      p.line({x + 6, y}, {x + 2, y + 4}, ink, 1.5);
    }
  }
}

}  // namespace ui
