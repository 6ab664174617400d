/*
 * Shows rows of a data source in columns, and keeps the selection as a sorted set of row indexes.
 * The row count is cached until reloadData, which also drops selected rows that no longer exist.
 * Clicks and arrow keys ask the delegate first and then use the same selectRowIndexes as program
 * code, which posts one notice per real change. Drawing fills a column's shared cell for a row and
 * paints it at once, before the next row reuses it.
 */
#include "ui/table_view.h"
#include "ui/keep_alive.h"

#include "ui/application.h"
#include "ui/render.h"
#include "ui/scroll_view.h"
#include "ui/text_field.h"

namespace ui {

TableColumn::TableColumn() : dataCell_(cf::make<TextFieldCell>()) {}
TableColumn::TableColumn(std::string identifier, std::string title, double width)
    : title_(std::move(title)), width_(width), dataCell_(cf::make<TextFieldCell>()) {
  setIdentifier(std::move(identifier));
}
TableColumn::~TableColumn() = default;

void TableColumn::setDataCell(Cell* c) { dataCell_ = c ? cf::Ref<Cell>(c) : cf::Ref<Cell>(cf::make<TextFieldCell>()); }
Cell* TableColumn::dataCellForRow(int64_t) const { return dataCell_.get(); }

TableView::TableView() = default;
TableView::TableView(Rect frame) : Control(frame) {}
TableView::~TableView() {
  // Columns are reference counted and can outlive the table, so their back pointers are cleared
  // here.
  for (auto& c : columns_) c->table_ = nullptr;
}

void TableView::setDataSource(TableViewDataSource* d) {
  dataSource_ = d;
  reloadData();
}

void TableView::addTableColumn(TableColumn* c) {
  // A column belongs to one table at a time; it must be removed from its old table before it can
  // be added again.
  if (!c || c->table_) return;
  c->table_ = this;
  columns_.push_back(cf::Ref<TableColumn>(c));
}

void TableView::removeTableColumn(TableColumn* c) {
  for (auto it = columns_.begin(); it != columns_.end(); ++it)
    if (it->get() == c) {
      // The back pointer goes first, since erasing may release the last reference to the column.
      c->table_ = nullptr;
      columns_.erase(it);
      return;
    }
}

TableColumn* TableView::tableColumnWithIdentifier(std::string_view id) const {
  int64_t i = columnWithIdentifier(id);
  return i < 0 ? nullptr : columns_[static_cast<size_t>(i)].get();
}

int64_t TableView::columnWithIdentifier(std::string_view id) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i]->identifier() == id) return static_cast<int64_t>(i);
  return -1;
}

int64_t TableView::loadRowCount() {
  // A negative answer becomes 0, because -1 in rows_ means that the count is not loaded.
  return dataSource_ ? std::max<int64_t>(0, dataSource_->numberOfRowsInTableView(this)) : 0;
}

int64_t TableView::numberOfRows() const {
  if (rows_ < 0) rows_ = const_cast<TableView*>(this)->loadRowCount();
  return rows_;
}

void TableView::reloadData() {
  // The cache must be dropped before the selection is clamped, or clampSelection would compare
  // with the old count.
  rows_ = -1;
  clampSelection();
  setNeedsDisplay();
}

// Drops rows past the end: with {2, 5} selected and 4 rows left, 2 stays, 5 goes and one notice is
// sent.
void TableView::clampSelection() {
  int64_t n = numberOfRows();
  bool changed = false;
  for (auto it = selection_.begin(); it != selection_.end();) {
    if (*it >= n) {
      it = selection_.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  if (changed) postSelectionDidChange();
}

cf::Ref<cf::Object> TableView::objectValueAt(int64_t column, int64_t row) {
  if (!dataSource_ || column < 0 || column >= numberOfColumns() || row < 0 || row >= numberOfRows()) return {};
  return dataSource_->tableViewObjectValueForTableColumnRow(this, columns_[static_cast<size_t>(column)].get(), row);
}

void TableView::willDisplayCell(Cell* cell, TableColumn* column, int64_t row) {
  if (delegate_) delegate_->tableViewWillDisplayCellForTableColumnRow(this, cell, column, row);
}

// The cell may still hold another row's state, so value, highlight and enabled state are set anew
// each time. The delegate comes last so that its changes win. Use the result before preparing
// another row.
Cell* TableView::preparedCellAtColumnRow(int64_t column, int64_t row) {
  if (column < 0 || column >= numberOfColumns()) return nullptr;
  TableColumn* col = columns_[static_cast<size_t>(column)].get();
  Cell* cell = col->dataCellForRow(row);
  if (!cell) return nullptr;
  cell->setObjectValue(objectValueAt(column, row).get());
  cell->setHighlighted(isRowSelected(row));
  cell->setEnabled(true);
  willDisplayCell(cell, col, row);
  return cell;
}

int64_t TableView::selectedRow() const { return selection_.empty() ? -1 : *selection_.rbegin(); }

// Indexes outside the rows are ignored; without extending, a set with no valid row clears the
// selection. In single selection, extending {2} by {1} gives {1, 2} and keeps 1, the row asked
// for, not the highest.
void TableView::selectRowIndexes(const std::set<int64_t>& rows, bool extend) {
  std::set<int64_t> next = extend ? selection_ : std::set<int64_t>{};
  int64_t n = numberOfRows();
  for (int64_t r : rows)
    if (r >= 0 && r < n) next.insert(r);
  if (!multiple_ && next.size() > 1) {
    // One row only: the last one asked for, else the last one kept.
    int64_t keep = *next.rbegin();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      if (*it >= 0 && *it < n) {
        keep = *it;
        break;
      }
    next = {keep};
  }
  // An unchanged selection ends here, without a redraw or a notice.
  if (next == selection_) return;
  selection_ = std::move(next);
  setNeedsDisplay();
  postSelectionDidChange();
}

void TableView::deselectRow(int64_t row) {
  if (selection_.erase(row)) postSelectionDidChange();
}

void TableView::deselectAll() {
  if (selection_.empty()) return;
  selection_.clear();
  postSelectionDidChange();
}

void TableView::postSelectionDidChange() {
  auto n = Notification::create(kTableViewSelectionDidChangeNotification, this);
  selectionDidChange(n.get());
  NotificationCenter::defaultCenter().postNotification(n.get());
}

void TableView::selectionDidChange(Notification* n) {
  if (delegate_) delegate_->tableViewSelectionDidChange(n);
}

bool TableView::shouldSelectRow(int64_t row) {
  return !delegate_ || delegate_->tableViewShouldSelectRow(this, row);
}

double headerHeight(const TableView* t) { return t->hasHeader() ? t->rowHeight() + 2 : 0; }

Rect TableView::rectOfRow(int64_t row) const {
  if (row < 0 || row >= numberOfRows()) return {};
  // With the default row height of 17 the header takes 19, so row 3 starts at 19 + 3 * 17 = 70.
  return {0, headerHeight(this) + row * rowHeight_, frame().width, rowHeight_};
}

Rect TableView::frameOfCellAtColumnRow(int64_t column, int64_t row) const {
  Rect r = rectOfRow(row);
  // A height of 0 is how rectOfRow's empty answer for a bad row is recognised.
  if (r.height == 0 || column < 0 || column >= numberOfColumns()) return {};
  double x = 0;
  for (int64_t i = 0; i < column; ++i)
    if (!columns_[static_cast<size_t>(i)]->isHidden()) x += columns_[static_cast<size_t>(i)]->width();
  return {x, r.y, columns_[static_cast<size_t>(column)]->width(), r.height};
}

int64_t TableView::rowAtPoint(Point p) const {
  double y = p.y - headerHeight(this);
  // Checked before the division, as the cast truncates toward zero and would turn a point just
  // inside the header into row 0.
  if (y < 0) return -1;
  int64_t r = static_cast<int64_t>(y / rowHeight_);
  return r < numberOfRows() ? r : -1;
}

int64_t TableView::columnAtPoint(Point p) const {
  double x = 0;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i]->isHidden()) continue;
    // The right edge is excluded, so a point on a shared border belongs to the column on the
    // right.
    if (p.x >= x && p.x < x + columns_[i]->width()) return static_cast<int64_t>(i);
    x += columns_[i]->width();
  }
  return -1;
}

void TableView::scrollRowToVisible(int64_t row) {
  if (ScrollView* s = enclosingScrollView()) s->scrollRectToVisible(rectOfRow(row));
}

bool TableView::clickRow(int64_t row, int64_t column, int32_t clickCount) {
  if (!isEnabled() || isHiddenOrHasHiddenAncestor()) return false;
  // The delegate and the action's target run below and may release the table.
  auto keep = detail::hold(this);
  if (row >= numberOfRows()) row = -1;
  // Stored before any callback, so that delegate and action can read the clicked row and column. A
  // refused selection still sends the action.
  clickedRow_ = row;
  clickedColumn_ = column;
  if (row >= 0) {
    if ((!delegate_ || delegate_->selectionShouldChangeInTableView(this)) && shouldSelectRow(row))
      selectRowIndexes({row}, false);
  } else if (allowsEmpty_) {
    deselectAll();
  }
  sendAction();
  // The double action comes in addition to the plain action of the same click.
  if (clickCount >= 2 && !doubleAction_.empty()) sendAction(doubleAction_, target());
  return true;
}

void TableView::mouseDown(const Event& e) {
  Point p = convertPointFromWindow(e.location);
  clickRow(rowAtPoint(p), columnAtPoint(p), e.clickCount);
}

void TableView::keyDown(const Event& e) {
  if (e.characters.size() != 1 || !isEnabled()) return Control::keyDown(e);
  char16_t k = e.characters[0];
  if (k != keys::UpArrow && k != keys::DownArrow) return Control::keyDown(e);
  int64_t n = numberOfRows();
  if (n == 0) return;
  // Down leaves a selection of several rows below its last row, up above its first.
  int64_t cur = selection_.empty() ? -1 : k == keys::DownArrow ? *selection_.rbegin() : *selection_.begin();
  // Without a selection, down starts at the first row and up at the last. With {2, 4} selected,
  // down goes to 5 and up to 1; past either end nothing changes.
  int64_t next = cur < 0 ? (k == keys::DownArrow ? 0 : n - 1) : cur + (k == keys::DownArrow ? 1 : -1);
  if (next < 0 || next >= n) return;
  if (shouldSelectRow(next)) {
    selectRowIndexes({next}, false);
    scrollRowToVisible(next);
  }
}

void TableView::draw(Painter& p) const {
  // Preparing a cell changes it and calls the delegate, which a const table can't do.
  auto* self = const_cast<TableView*>(this);
  bool grey = p.greyed();
  if (!isEnabled()) p.setGreyed(true);
  p.fillRect(bounds(), colors::textBackground);
  if (header_) {
    double x = 0;
    for (auto& c : columns_) {
      if (c->isHidden()) continue;
      Rect h{x, 0, c->width(), rowHeight_ + 2};
      p.fillRect(h, colors::control);
      p.strokeRect({h.x + 0.5, h.y + 0.5, h.width - 1, h.height - 1}, {0.7, 0.7, 0.7, 1});
      p.drawText(c->title(), {h.x + 4, h.y, h.width - 8, h.height}, Font::smallSystemFont(), p.ink(colors::text));
      x += c->width();
    }
  }
  int64_t n = numberOfRows();
  for (int64_t r = 0; r < n; ++r) {
    Rect rr = rectOfRow(r);
    if (isRowSelected(r)) p.fillRect(rr, p.greyed() ? Color{0.8, 0.8, 0.8, 1} : colors::selection);
    for (int64_t c = 0; c < numberOfColumns(); ++c) {
      if (columns_[static_cast<size_t>(c)]->isHidden()) continue;
      Cell* cell = self->preparedCellAtColumnRow(c, r);
      if (cell) cell->drawWithFrame(p, contentFrameOfCell(c, r), this);
    }
  }
  p.setGreyed(grey);
}

}  // namespace ui
