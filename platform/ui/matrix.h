// Matrices: a grid of cells of one kind, most often a group of radio buttons. Cells are stored
// row by row.
#pragma once

#include <vector>

#include "ui/button.h"

namespace ui {

enum class MatrixMode { Radio, Highlight, List, Track };

class Matrix : public Control {
 public:
  static constexpr const char* kClassName = "Matrix";
  Matrix();
  Matrix(Rect frame, MatrixMode mode, int64_t rows, int64_t columns);
  ~Matrix() override;
  const char* className() const override { return kClassName; }

  MatrixMode mode() const { return mode_; }
  void setMode(MatrixMode m) { mode_ = m; }
  // New cells are copies of the prototype (a radio button cell unless set).
  Cell* prototype() const { return prototype_.get(); }
  void setPrototype(Cell* c);

  int64_t numberOfRows() const { return rows_; }
  int64_t numberOfColumns() const { return cols_; }
  // Keeps the cells that fit and makes the missing ones from the prototype.
  void renewRows(int64_t rows, int64_t columns);
  void addRow();
  void addColumn();
  const std::vector<cf::Ref<Cell>>& cells() const { return cells_; }
  // Null outside the grid.
  Cell* cellAtRowColumn(int64_t row, int64_t column) const;
  Cell* cellWithTag(int64_t tag) const;
  bool getRowColumnOfCell(const Cell* cell, int64_t& row, int64_t& column) const;
  void putCell(Cell* cell, int64_t row, int64_t column);

  // Radio mode keeps exactly one cell on; (-1, -1) clears the selection when empty selection is
  // allowed.
  void selectCellAtRowColumn(int64_t row, int64_t column);
  bool selectCellWithTag(int64_t tag);
  bool selectCell(const Cell* cell);
  void deselectAllCells();
  Cell* selectedCell() const;
  int64_t selectedRow() const { return selRow_; }
  int64_t selectedColumn() const { return selCol_; }
  bool allowsEmptySelection() const { return allowsEmpty_; }
  void setAllowsEmptySelection(bool a) { allowsEmpty_ = a; }
  // The matrix's value is the selected cell's tag.
  int64_t selectedTag() const;

  Size cellSize() const { return cellSize_; }
  void setCellSize(Size s) { cellSize_ = s; }
  Size intercellSpacing() const { return spacing_; }
  void setIntercellSpacing(Size s) { spacing_ = s; }
  Rect cellFrameAtRowColumn(int64_t row, int64_t column) const;
  void sizeToCells();

  // The user's click on a cell: selects it and sends the cell's action, else the matrix's. A
  // disabled cell or matrix is refused with the disabled-choice notification (control.h), and
  // *refused set.
  bool clickCellAtRowColumn(int64_t row, int64_t column, bool* refused = nullptr);
  void mouseDown(const Event& e) override;
  // With the keyboard focus, the arrows click the next enabled cell their way, Space the
  // selected one.
  void keyDown(const Event& e) override;
  bool canBecomeKeyView() const override { return isEnabled() && !isHiddenOrHasHiddenAncestor(); }

  void draw(Painter& p) const override;

 private:
  MatrixMode mode_ = MatrixMode::Radio;
  cf::Ref<Cell> prototype_;
  std::vector<cf::Ref<Cell>> cells_;
  int64_t rows_ = 0, cols_ = 0;
  int64_t selRow_ = -1, selCol_ = -1;
  bool allowsEmpty_ = false;
  Size cellSize_{120, 18};
  Size spacing_{4, 2};
};

}  // namespace ui
