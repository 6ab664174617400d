/*
 * Keeps a grid of cells in one flat vector and turns clicks and keys into selection changes and
 * actions. Mouse and keyboard both end in clickCellAtRowColumn, which checks for refusal, updates
 * the selection and then sends the action; the select methods change state without sending
 * anything. The selected row and column are stored apart from the cells' own on and off states,
 * and both are -1 when nothing is selected.
 */
#include "ui/matrix.h"
#include "ui/keep_alive.h"

#include <algorithm>

#include "cf/number.h"
#include "ui/render.h"

namespace ui {

static cf::Ref<Cell> radioPrototype() {
  auto c = cf::make<ButtonCell>();
  c->setButtonType(ButtonType::Radio);
  c->setBordered(false);
  return c;
}

Matrix::Matrix() : prototype_(radioPrototype()) {}
Matrix::Matrix(Rect frame, MatrixMode mode, int64_t rows, int64_t columns)
    : Control(frame), mode_(mode), prototype_(radioPrototype()) {
  renewRows(rows, columns);
}
Matrix::~Matrix() {
  // A cell may outlive the matrix through someone else's reference, so its pointer back is
  // cleared.
  for (auto& c : cells_) c->setControlView(nullptr);
}

void Matrix::setPrototype(Cell* c) { prototype_ = c ? cf::Ref<Cell>(c) : radioPrototype(); }

void Matrix::renewRows(int64_t rows, int64_t columns) {
  rows = std::max<int64_t>(rows, 0);
  columns = std::max<int64_t>(columns, 0);
  std::vector<cf::Ref<Cell>> next;
  next.reserve(static_cast<size_t>(rows * columns));
  for (int64_t r = 0; r < rows; ++r)
    for (int64_t c = 0; c < columns; ++c) {
      // This lookup still uses the old vector and column count, so the members are replaced only
      // after the loop. Going from 2 to 3 columns, the cell at row 1, column 0 moves from index 2
      // to index 3.
      Cell* old = cellAtRowColumn(r, c);
      cf::Ref<Cell> cell = old ? cf::Ref<Cell>(old) : prototype_->copyCell();
      cell->setControlView(this);
      next.push_back(cell);
    }
  cells_ = std::move(next);
  rows_ = rows;
  cols_ = columns;
  if (selRow_ >= rows_ || selCol_ >= cols_) selRow_ = selCol_ = -1;
  setNeedsDisplay();
}

// At least one column is asked for, or a row added to an empty matrix would hold no cells.
void Matrix::addRow() { renewRows(rows_ + 1, std::max<int64_t>(cols_, 1)); }
void Matrix::addColumn() { renewRows(std::max<int64_t>(rows_, 1), cols_ + 1); }

Cell* Matrix::cellAtRowColumn(int64_t row, int64_t column) const {
  if (row < 0 || column < 0 || row >= rows_ || column >= cols_) return nullptr;
  return cells_[static_cast<size_t>(row * cols_ + column)].get();
}

Cell* Matrix::cellWithTag(int64_t tag) const {
  for (auto& c : cells_)
    if (c->tag() == tag) return c.get();
  return nullptr;
}

bool Matrix::getRowColumnOfCell(const Cell* cell, int64_t& row, int64_t& column) const {
  for (size_t i = 0; i < cells_.size(); ++i)
    if (cells_[i].get() == cell) {
      // With 3 columns, index 5 is row 1, column 2. A match means the vector is not empty, so the
      // column count is not zero.
      row = static_cast<int64_t>(i) / cols_;
      column = static_cast<int64_t>(i) % cols_;
      return true;
    }
  row = column = -1;
  return false;
}

void Matrix::putCell(Cell* cell, int64_t row, int64_t column) {
  if (!cell || !cellAtRowColumn(row, column)) return;
  cell->setControlView(this);
  cells_[static_cast<size_t>(row * cols_ + column)] = cf::Ref<Cell>(cell);
}

void Matrix::selectCellAtRowColumn(int64_t row, int64_t column) {
  Cell* target = cellAtRowColumn(row, column);
  // In radio mode a position outside the grid matches no cell and so turns them all off. The other
  // modes leave the remaining cells as they are.
  if (mode_ == MatrixMode::Radio)
    for (auto& c : cells_) c->setState(c.get() == target ? kOnState : kOffState);
  else if (target)
    target->setState(kOnState);
  selRow_ = target ? row : -1;
  selCol_ = target ? column : -1;
  setNeedsDisplay();
}

bool Matrix::selectCellWithTag(int64_t tag) { return selectCell(cellWithTag(tag)); }

bool Matrix::selectCell(const Cell* cell) {
  int64_t r, c;
  if (!getRowColumnOfCell(cell, r, c)) return false;
  selectCellAtRowColumn(r, c);
  return true;
}

void Matrix::deselectAllCells() {
  for (auto& c : cells_) c->setState(kOffState);
  selRow_ = selCol_ = -1;
  setNeedsDisplay();
}

Cell* Matrix::selectedCell() const { return cellAtRowColumn(selRow_, selCol_); }

int64_t Matrix::selectedTag() const {
  Cell* c = selectedCell();
  return c ? c->tag() : -1;
}

Rect Matrix::cellFrameAtRowColumn(int64_t row, int64_t column) const {
  // With the default sizes a step is 124 across and 20 down, so row 2, column 1 starts at (124,
  // 40).
  return {column * (cellSize_.width + spacing_.width), row * (cellSize_.height + spacing_.height),
          cellSize_.width, cellSize_.height};
}

void Matrix::sizeToCells() {
  // Spacing lies only between cells: 3 rows of 2 default cells take 244 x 58.
  setFrameSize({cols_ * cellSize_.width + std::max<int64_t>(cols_ - 1, 0) * spacing_.width,
                rows_ * cellSize_.height + std::max<int64_t>(rows_ - 1, 0) * spacing_.height});
}

bool Matrix::clickCellAtRowColumn(int64_t row, int64_t column, bool* refused) {
  if (refused) *refused = false;
  Cell* cell = cellAtRowColumn(row, column);
  // A position outside the grid or a hidden matrix fails quietly: no notification, and refused
  // stays false.
  if (!cell || isHiddenOrHasHiddenAncestor()) return false;
  if (!isEnabled() || !cell->isEnabled()) {
    if (refused) *refused = true;
    auto info = cf::MutableDictionary::create();
    info->set(kDisabledChoiceRowKey, cf::Number::create(row));
    info->set(kDisabledChoiceColumnKey, cf::Number::create(column));
    postDisabledChoice(info.get());
    return false;
  }
  // The action may change the grid and drop this cell; the reference keeps an owned cell alive
  // until the click is done.
  auto keep = detail::hold(cell);
  if (mode_ == MatrixMode::Radio) {
    selectCellAtRowColumn(row, column);
  } else {
    // Outside radio mode a button cell steps to its next state, while other kinds of cell only
    // become the selected one.
    if (auto* b = as<ButtonCell>(cell)) cell->setState(b->nextState());
    selRow_ = row;
    selCol_ = column;
  }
  if (!cell->action().empty())
    sendAction(cell->action(), cell->target());
  else
    sendAction();
  return true;
}

void Matrix::mouseDown(const Event& e) {
  Point p = convertPointFromWindow(e.location);
  // A press in the spacing between cells hits no frame and does nothing.
  for (int64_t r = 0; r < rows_; ++r)
    for (int64_t c = 0; c < cols_; ++c)
      if (contains(cellFrameAtRowColumn(r, c), p)) {
        clickCellAtRowColumn(r, c);
        return;
      }
}

void Matrix::keyDown(const Event& e) {
  if (e.characters.size() != 1) return Control::keyDown(e);
  char16_t k = e.characters[0];
  // With no selection the search starts from the first cell: Space clicks it, and the down arrow
  // tries row 1 first.
  int64_t r = std::max<int64_t>(selRow_, 0), c = std::max<int64_t>(selCol_, 0);
  if (k == keys::Space) {
    clickCellAtRowColumn(r, c);
    return;
  }
  int64_t dr = k == keys::DownArrow ? 1 : k == keys::UpArrow ? -1 : 0;
  int64_t dc = k == keys::RightArrow ? 1 : k == keys::LeftArrow ? -1 : 0;
  if (!dr && !dc) return Control::keyDown(e);
  // Disabled cells are stepped over in a straight line. There is no wrapping, so reaching the edge
  // leaves the selection alone.
  for (r += dr, c += dc; r >= 0 && c >= 0 && r < rows_ && c < cols_; r += dr, c += dc) {
    Cell* cell = cellAtRowColumn(r, c);
    if (cell && cell->isEnabled()) {
      clickCellAtRowColumn(r, c);
      return;
    }
  }
}

void Matrix::draw(Painter& p) const {
  // The painter's grey setting is put back at the end, so a disabled matrix does not grey what is
  // drawn after it.
  bool grey = p.greyed();
  if (!isEnabled()) p.setGreyed(true);
  for (int64_t r = 0; r < rows_; ++r)
    for (int64_t c = 0; c < cols_; ++c) cellAtRowColumn(r, c)->drawWithFrame(p, cellFrameAtRowColumn(r, c), this);
  p.setGreyed(grey);
}

}  // namespace ui
