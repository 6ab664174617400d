// Outline views: a table whose rows are the visible items of a tree. Items are the data
// source's objects, compared by identity; the view keeps the visible ones alive. A null item
// stands for the invisible root.
#pragma once

#include "ui/table_view.h"

namespace ui {

class OutlineView;

class OutlineViewDataSource {
 public:
  virtual ~OutlineViewDataSource() = default;
  virtual int64_t outlineViewNumberOfChildrenOfItem(OutlineView* ov, cf::Object* item) = 0;
  virtual cf::Object* outlineViewChildOfItem(OutlineView* ov, int64_t index, cf::Object* item) = 0;
  virtual bool outlineViewIsItemExpandable(OutlineView* ov, cf::Object* item) = 0;
  virtual cf::Ref<cf::Object> outlineViewObjectValueForTableColumnByItem(OutlineView* ov,
                                                                         TableColumn* column,
                                                                         cf::Object* item) = 0;
};

class OutlineViewDelegate {
 public:
  virtual ~OutlineViewDelegate() = default;
  virtual void outlineViewWillDisplayCellForTableColumnItem(OutlineView*, Cell*, TableColumn*,
                                                            cf::Object*) {}
  virtual bool outlineViewShouldSelectItem(OutlineView*, cf::Object*) { return true; }
  virtual bool outlineViewShouldExpandItem(OutlineView*, cf::Object*) { return true; }
  virtual bool outlineViewShouldCollapseItem(OutlineView*, cf::Object*) { return true; }
  // The object is the outline view.
  virtual void outlineViewSelectionDidChange(Notification*) {}
  virtual void outlineViewItemDidExpand(Notification*) {}
  virtual void outlineViewItemDidCollapse(Notification*) {}
};

inline constexpr const char* kOutlineViewSelectionDidChangeNotification =
    "OutlineViewSelectionDidChangeNotification";
inline constexpr const char* kOutlineViewItemDidExpandNotification = "OutlineViewItemDidExpandNotification";
inline constexpr const char* kOutlineViewItemDidCollapseNotification = "OutlineViewItemDidCollapseNotification";

class OutlineView : public TableView {
 public:
  static constexpr const char* kClassName = "OutlineView";
  OutlineView();
  explicit OutlineView(Rect frame);
  ~OutlineView() override;
  const char* className() const override { return kClassName; }

  OutlineViewDataSource* outlineDataSource() const { return outlineSource_; }
  void setDataSource(OutlineViewDataSource* d);
  OutlineViewDelegate* outlineDelegate() const { return outlineDelegate_; }
  void setDelegate(OutlineViewDelegate* d) { outlineDelegate_ = d; }
  // The column that shows the tree's indentation and disclosure triangles (the first if unset).
  TableColumn* outlineTableColumn() const;
  void setOutlineTableColumn(TableColumn* c) { outlineColumn_ = c; }
  double indentationPerLevel() const { return indent_; }
  void setIndentationPerLevel(double i) { indent_ = i; }

  // Forgets the loaded items (expanded items stay expanded when they come back).
  void reloadData() override;
  void reloadItem(cf::Object* item, bool reloadChildren = false);
  cf::Object* itemAtRow(int64_t row) const;
  int64_t rowForItem(const cf::Object* item) const;
  int64_t levelForRow(int64_t row) const;
  int64_t levelForItem(const cf::Object* item) const;
  cf::Object* parentForItem(const cf::Object* item) const;

  bool isExpandable(cf::Object* item);
  bool isItemExpanded(const cf::Object* item) const;
  // A null item means every root item.
  void expandItem(cf::Object* item, bool expandChildren = false);
  void collapseItem(cf::Object* item, bool collapseChildren = false);

  cf::Ref<cf::Object> objectValueAt(int64_t column, int64_t row) override;
  void draw(Painter& p) const override;
  // A click on a disclosure triangle expands or collapses its item; elsewhere it selects.
  void mouseDown(const Event& e) override;
  // Right expands the selected item, Left collapses it; the other keys as in a table.
  void keyDown(const Event& e) override;

 protected:
  int64_t loadRowCount() override;
  void willDisplayCell(Cell* cell, TableColumn* column, int64_t row) override;
  Rect contentFrameOfCell(int64_t column, int64_t row) const override;
  bool shouldSelectRow(int64_t row) override;
  void selectionDidChange(Notification* n) override;

 private:
  struct Row {
    cf::Ref<cf::Object> item;
    cf::Object* parent;
    int64_t level;
  };
  void appendChildren(cf::Object* parent, int64_t level);
  void ensureRows() const;
  void expandOne(cf::Object* item, bool children);
  void collapseOne(cf::Object* item, bool children);

  OutlineViewDataSource* outlineSource_ = nullptr;
  OutlineViewDelegate* outlineDelegate_ = nullptr;
  TableColumn* outlineColumn_ = nullptr;
  double indent_ = 16;
  std::vector<Row> visible_;
  bool loaded_ = false;
  std::vector<cf::Ref<cf::Object>> expanded_;
};

}  // namespace ui
