// Group boxes: a titled frame around a content view. The title lives in a cell of its own.
#pragma once

#include "ui/control.h"

namespace ui {

enum class TitlePosition { NoTitle, AboveTop, AtTop, BelowTop, AboveBottom, AtBottom, BelowBottom };
enum class BorderType { NoBorder, LineBorder, BezelBorder, GrooveBorder };

class GroupBox : public View {
 public:
  static constexpr const char* kClassName = "GroupBox";
  GroupBox();
  explicit GroupBox(Rect frame, std::string title = {});
  ~GroupBox() override;
  const char* className() const override { return kClassName; }

  const std::string& title() const { return titleCell_->title(); }
  void setTitle(std::string t) { titleCell_->setTitle(std::move(t)); }
  Cell* titleCell() const { return titleCell_.get(); }
  const Font& titleFont() const { return titleCell_->font(); }
  void setTitleFont(Font f) { titleCell_->setFont(std::move(f)); }
  TitlePosition titlePosition() const { return titlePosition_; }
  void setTitlePosition(TitlePosition p) { titlePosition_ = p; }
  BorderType borderType() const { return borderType_; }
  void setBorderType(BorderType b) { borderType_ = b; }
  // Where the title is drawn, in the box's coordinates (empty without a title).
  Rect titleRect() const;
  // Where the box's border runs.
  Rect borderRect() const;

  void draw(Painter& p) const override;

 private:
  cf::Ref<Cell> titleCell_;
  TitlePosition titlePosition_ = TitlePosition::AtTop;
  BorderType borderType_ = BorderType::GrooveBorder;
};

}  // namespace ui
