// Cell-based table views. The data source answers the rows and the value of each cell; the
// delegate adjusts each cell just before it is used and decides about selection. A column's
// data cell is reused for every row: prepare it with preparedCellAtColumnRow.
#pragma once

#include <set>
#include <vector>

#include "ui/control.h"

namespace ui {

class TableView;

class TableColumn : public Responder {
 public:
  static constexpr const char* kClassName = "TableColumn";
  TableColumn();
  explicit TableColumn(std::string identifier, std::string title = {}, double width = 100);
  ~TableColumn() override;
  const char* className() const override { return kClassName; }

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  double width() const { return width_; }
  void setWidth(double w) { width_ = w; }
  bool isEditable() const { return editable_; }
  void setEditable(bool e) { editable_ = e; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool h) { hidden_ = h; }
  Cell* dataCell() const { return dataCell_.get(); }
  void setDataCell(Cell* c);
  virtual Cell* dataCellForRow(int64_t row) const;
  TableView* tableView() const { return table_; }

 private:
  friend class TableView;
  std::string title_;
  double width_ = 100;
  bool editable_ = false;
  bool hidden_ = false;
  cf::Ref<Cell> dataCell_;
  TableView* table_ = nullptr;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int64_t numberOfRowsInTableView(TableView* table) = 0;
  virtual cf::Ref<cf::Object> tableViewObjectValueForTableColumnRow(TableView* table,
                                                                    TableColumn* column,
                                                                    int64_t row) = 0;
  virtual void tableViewSetObjectValueForTableColumnRow(TableView*, cf::Object*, TableColumn*,
                                                        int64_t) {}
};

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  virtual void tableViewWillDisplayCellForTableColumnRow(TableView*, Cell*, TableColumn*,
                                                         int64_t) {}
  virtual bool tableViewShouldSelectRow(TableView*, int64_t) { return true; }
  virtual bool selectionShouldChangeInTableView(TableView*) { return true; }
  // The object is the table.
  virtual void tableViewSelectionDidChange(Notification*) {}
};

inline constexpr const char* kTableViewSelectionDidChangeNotification =
    "TableViewSelectionDidChangeNotification";

class TableView : public Control {
 public:
  static constexpr const char* kClassName = "TableView";
  TableView();
  explicit TableView(Rect frame);
  ~TableView() override;
  const char* className() const override { return kClassName; }

  TableViewDataSource* dataSource() const { return dataSource_; }
  void setDataSource(TableViewDataSource* d);
  TableViewDelegate* delegate() const { return delegate_; }
  void setDelegate(TableViewDelegate* d) { delegate_ = d; }

  void addTableColumn(TableColumn* c);
  void removeTableColumn(TableColumn* c);
  const std::vector<cf::Ref<TableColumn>>& tableColumns() const { return columns_; }
  int64_t numberOfColumns() const { return static_cast<int64_t>(columns_.size()); }
  TableColumn* tableColumnWithIdentifier(std::string_view id) const;
  int64_t columnWithIdentifier(std::string_view id) const;

  // Rows as last loaded from the data source (reloadData asks again).
  int64_t numberOfRows() const;
  virtual void reloadData();
  // The column's data cell filled with the row's value, after the delegate saw it.
  Cell* preparedCellAtColumnRow(int64_t column, int64_t row);
  // The value the data source answers for the cell, or null.
  virtual cf::Ref<cf::Object> objectValueAt(int64_t column, int64_t row);

  int64_t selectedRow() const;
  const std::set<int64_t>& selectedRowIndexes() const { return selection_; }
  int64_t numberOfSelectedRows() const { return static_cast<int64_t>(selection_.size()); }
  bool isRowSelected(int64_t row) const { return selection_.count(row) != 0; }
  // Programmatic selection: no delegate questions, one selection-changed notice when changed.
  void selectRowIndexes(const std::set<int64_t>& rows, bool byExtendingSelection);
  void deselectRow(int64_t row);
  void deselectAll();
  bool allowsMultipleSelection() const { return multiple_; }
  void setAllowsMultipleSelection(bool m) { multiple_ = m; }
  bool allowsEmptySelection() const { return allowsEmpty_; }
  void setAllowsEmptySelection(bool a) { allowsEmpty_ = a; }

  // The row and column of the last click (-1 outside rows).
  int64_t clickedRow() const { return clickedRow_; }
  int64_t clickedColumn() const { return clickedColumn_; }
  const std::string& doubleAction() const { return doubleAction_; }
  void setDoubleAction(std::string a) { doubleAction_ = std::move(a); }

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  bool hasHeader() const { return header_; }
  void setHasHeader(bool h) { header_ = h; }
  Rect rectOfRow(int64_t row) const;
  Rect frameOfCellAtColumnRow(int64_t column, int64_t row) const;
  int64_t rowAtPoint(Point p) const;
  int64_t columnAtPoint(Point p) const;
  void scrollRowToVisible(int64_t row);

  // The user's click on a row: asks the delegate, selects, sends the action; the second click
  // of a double click sends the double action. Clicks on disabled tables do nothing.
  bool clickRow(int64_t row, int64_t column, int32_t clickCount);
  void mouseDown(const Event& e) override;
  // Arrow keys move the selection.
  void keyDown(const Event& e) override;
  bool acceptsFirstResponder() const override { return isEnabled(); }

  void draw(Painter& p) const override;

 protected:
  // Row count from the data source; outline views count their visible items.
  virtual int64_t loadRowCount();
  void postSelectionDidChange();
  virtual void willDisplayCell(Cell* cell, TableColumn* column, int64_t row);
  // Where a cell's content is drawn (outline views indent their tree column).
  virtual Rect contentFrameOfCell(int64_t column, int64_t row) const { return frameOfCellAtColumnRow(column, row); }
  virtual bool shouldSelectRow(int64_t row);
  virtual void selectionDidChange(Notification* n);
  void clampSelection();

 private:
  TableViewDataSource* dataSource_ = nullptr;
  TableViewDelegate* delegate_ = nullptr;
  std::vector<cf::Ref<TableColumn>> columns_;
  std::set<int64_t> selection_;
  mutable int64_t rows_ = -1;  // -1: not loaded yet
  int64_t clickedRow_ = -1, clickedColumn_ = -1;
  std::string doubleAction_;
  double rowHeight_ = 17;
  bool header_ = true;
  bool multiple_ = false;
  bool allowsEmpty_ = true;
};

}  // namespace ui
