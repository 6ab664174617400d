// List widgets shared by the panes and the device dialogs: the outline that summarises a pane's
// sub-windows, the table cell with an icon, the table that can be disabled as a whole or by row,
// and the control extension that takes its flag as a boolean number (for perform-on-main-thread
// requests from the device workers).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cf/array.h"
#include "cf/string.h"
#include "ui/outline_view.h"

namespace rt {
class Registry;
}

namespace zt {

// What the summary outline needs of a sub-window; the sub-window base implements it.
class ZTSummaryWindow {
 public:
  virtual ~ZTSummaryWindow() = default;
  // The title of the sub-window's entry.
  virtual cf::Ref<cf::String> summaryName() = 0;
  // Loads the window's values from the ticket and the user preferences.
  virtual void SpReLoadJobTicketAndPreferences() = 0;
  // Appends one title and one value per summary line.
  virtual void summary(cf::MutableArray* titles, cf::MutableArray* values, bool indentOn) = 0;
  // Opens the window modally over the parent (null: the print dialog's window); 0 not shown,
  // 1 closed with OK, 2 cancelled.
  virtual int32_t willShow(ui::Window* parent, bool useDontShow) = 0;
};

// What the summary outline needs of its pane.
class ZTSummaryPane {
 public:
  virtual ~ZTSummaryPane() = default;
  // Optional hook, asked before a double-clicked entry's sub-window opens: empty when the pane
  // does not answer it; false keeps the window closed.
  virtual std::optional<bool> CMPerformDoubleAction(ZTSummaryWindow*) { return std::nullopt; }
};

// Data source and delegate of an outline view with one expandable entry per sub-window that has
// something to summarise; its rows are the window's label/value lines. A selection always covers
// one whole entry; a double click opens the entry's sub-window.
//
// The outline view, the pane and the sub-windows are borrowed: the pane owns them and calls
// terminate() before any of them goes away.
class ZTOutlineView : public ui::Responder, public ui::OutlineViewDataSource, public ui::OutlineViewDelegate {
 public:
  static constexpr const char* kPlainClassName = "ZTOutlineView";
  ZTOutlineView();
  ~ZTOutlineView() override;
  const char* className() const override;

  // Becomes the outline's data source, delegate and double-click target, and allows multiple
  // selection. windows holds count entries (null entries are skipped).
  void initialize(ui::OutlineView* outlineView, ZTSummaryPane* window, ZTSummaryWindow* const* windows,
                  int32_t count);
  // Rebuilds the entries: every sub-window reloads its values and is asked for its summary.
  void makeRootItem();
  void allExpandItem();
  void allCollapseItem();
  // Drops the entries and shows them anew (rebuilt on demand, expanded as before).
  void Reset();
  // The sub-window of the clicked entry (of the selected one without a click), or null.
  ZTSummaryWindow* selectWindow();
  // The double action of the outline view.
  void DoubleAction(cf::Object* sender);
  // Widens the selection to the whole entry of its last row.
  void mSelectionRange();
  // The rows of the entry that holds row: from its header to the row before the next header.
  bool mGetSelectedRowRange(int64_t row, int64_t* firstRow, int64_t* lastRow);
  // Lets go of the outline, the pane and the sub-windows.
  void terminate();

  // Outline data source and delegate.
  int64_t outlineViewNumberOfChildrenOfItem(ui::OutlineView* ov, cf::Object* item) override;
  cf::Object* outlineViewChildOfItem(ui::OutlineView* ov, int64_t index, cf::Object* item) override;
  bool outlineViewIsItemExpandable(ui::OutlineView* ov, cf::Object* item) override;
  cf::Ref<cf::Object> outlineViewObjectValueForTableColumnByItem(ui::OutlineView* ov, ui::TableColumn* column,
                                                                 cf::Object* item) override;
  void outlineViewSelectionDidChange(ui::Notification* n) override;

  // Fields in the order of the published record.
  ui::OutlineView* mOutlineView = nullptr;  // not owned
  ZTSummaryPane* mWindow = nullptr;         // not owned
  cf::Ref<cf::MutableArray> mRootItem;
  std::vector<ZTSummaryWindow*> sWindowTbl;  // not owned
  int32_t sWindowTblCount = 0;
  std::vector<uint8_t> sWindowUseFlg;
  uint8_t expandFlg = 0;
  uint8_t reloadFlg = 0;

 private:
  int64_t rootIndexOf(const cf::Object* item) const;
  // The entry (root item) shown at the row, or -1.
  int64_t entryOfRow(int64_t row) const;
  void selectEntry(int64_t entry);
  bool selecting_ = false;
};

// A table cell that draws its image before its text.
class IconedCell : public ui::Cell {
 public:
  static constexpr const char* kPlainClassName = "IconedCell";
  IconedCell();
  const char* className() const override;

  void setIconFont(ui::Font font);
  void setEnabled(bool enabled) override;
  // The table the cell draws for (borrowed).
  void setOwner(ui::TableView* table);
  void drawInteriorWithFrame(ui::Painter& p, ui::Rect frame, const ui::View* inView) const override;
  cf::Ref<ui::Cell> copyCell() const override;

  ui::Font mFont;
  ui::TableView* mTable = nullptr;  // not owned
  uint8_t mIsDisable = 0;
};

// A table that can be disabled as a whole or row by row, and that scrolls with the arrow keys
// when no row is selected.
class ZTTableView : public ui::TableView {
 public:
  static constexpr const char* kPlainClassName = "ZTTableView";
  ZTTableView();
  explicit ZTTableView(ui::Rect frame);
  const char* className() const override;

  void setEnabled(bool enabled) override;
  bool isEnabled() const override;
  bool acceptsFirstResponder() const override;
  // One flag per row, made anew (every row enabled) whenever the number of rows changed.
  void setEnabledRow(int64_t row, bool enable);
  // 1 for an enabled row, and for every row while no flags exist.
  uint8_t isEnabledRow(int64_t row) const;
  // Enables or disables the cell as its row's flag says.
  void setCellData(ui::Cell* cell, int64_t row) const;
  void keyDown(const ui::Event& e) override;

  uint8_t mEnable = 1;
  std::vector<uint8_t> mEnableRows;
  int32_t mRowsCount = 0;

 protected:
  // Each row's cells show its flag before the delegate sees them.
  void willDisplayCell(ui::Cell* cell, ui::TableColumn* column, int64_t row) override;
};

// The control extension: applies the number's (or boolean's) value to the control's enabled or
// hidden state. Other kinds of flag, and null, change nothing.
void setEnabledWithObject(ui::Responder* control, const cf::Object* flag);
void setHiddenWithObject(ui::Responder* control, const cf::Object* flag);

namespace diag {
// Registers ZTOutlineView, IconedCell and ZTTableView under their framework class names, and
// makes every control answer "setEnabledWithObject:" and "setHiddenWithObject:" (so that
// performSelectorOnMainThread can reach them).
void registerListWidgetClasses(rt::Registry& registry);
}  // namespace diag

}  // namespace zt
