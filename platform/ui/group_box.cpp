/*
 * Places and paints a box's title and border. The title's position and font give its rectangle,
 * which can push the border's top down; the border is stroked first so that the title's filled
 * patch interrupts it.
 */
#include "ui/group_box.h"

#include "ui/render.h"

namespace ui {

GroupBox::GroupBox() : titleCell_(cf::make<Cell>()) { titleCell_->setFont(Font::smallSystemFont()); }
GroupBox::GroupBox(Rect frame, std::string title) : View(frame), titleCell_(cf::make<Cell>(std::move(title))) {
  titleCell_->setFont(Font::smallSystemFont());
}
GroupBox::~GroupBox() = default;

Rect GroupBox::titleRect() const {
  if (titlePosition_ == TitlePosition::NoTitle || title().empty()) return {};
  double h = titleFont().size + 4;
  double y = 0;
  switch (titlePosition_) {
    case TitlePosition::AboveBottom:
    case TitlePosition::AtBottom:
    case TitlePosition::BelowBottom:
      y = frame().height - h;
      break;
    default:
      break;
  }
  // Estimated without a Painter: ten one-byte characters at size 11 give 10 * 11 * 0.62 + 8 =
  // 76.2.
  return {8, y, std::min(frame().width - 16, title().size() * titleFont().size * 0.62 + 8), h};
}

Rect GroupBox::borderRect() const {
  Rect b = bounds();
  Rect t = titleRect();
  if (t.height > 0 && titlePosition_ == TitlePosition::AtTop) {
    // Runs the line through the title's middle: a 15-point title moves the top down 7.5.
    b.y += t.height / 2;
    b.height -= t.height / 2;
  } else if (t.height > 0 && titlePosition_ == TitlePosition::AboveTop) {
    b.y += t.height;
    b.height -= t.height;
  }
  return {b.x + 0.5, b.y + 0.5, b.width - 1, b.height - 1};
}

void GroupBox::draw(Painter& p) const {
  if (borderType_ != BorderType::NoBorder) p.strokeRect(borderRect(), p.ink({0.6, 0.6, 0.6, 1}));
  Rect t = titleRect();
  if (t.height > 0) {
    double w = p.textWidth(title(), titleFont()) + 8;
    // The measured width replaces the estimate, so the patch fits the text.
    t.width = std::min(w, frame().width - 16);
    p.fillRect(t, colors::control);
    p.drawText(title(), {t.x + 4, t.y, t.width - 8, t.height}, titleFont(), p.ink(colors::text));
  }
}

}  // namespace ui
