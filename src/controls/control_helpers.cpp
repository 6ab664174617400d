/*
 * Gives callers that hold only a generic object a guarded way to change a control, and builds new
 * controls with fixed settings. The functions that adjust a generic object cast it to the toolkit
 * class they need and do nothing to it when the cast fails. Both icon functions pass through
 * setImage, which alone decides what can show an image, while the creators hand back an owning
 * reference.
 */
#include "controls/control_helpers.h"

#include <algorithm>

#include "controls/control_table.h"
#include "graphics/image.h"
#include "text/text_field.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/matrix.h"
#include "ui/popup_button.h"
#include "ui/text_field.h"

namespace {

using zt::as;

// Image views and buttons show images.
bool setImage(cf::Object* control, gfx::Image* image) {
  // The result says whether an image was really placed; CCControlSetIcon unhides the control only
  // on true.
  if (auto* v = as<ui::ImageView>(control)) {
    v->setImage(image);
    return true;
  }
  if (auto* b = as<ui::Button>(control)) {
    b->setImage(image);
    return true;
  }
  return false;
}

}  // namespace

// The full item count is returned even when fewer states fit: five items with a capacity of 3
// write three entries and return 5. Null states asks for the count alone.
int32_t CCGetPopupButtonItemState(cf::Object* object, int32_t capacity, uint8_t* states) {
  auto* popup = as<ui::PopUpButton>(object);
  if (!popup) return -1;
  int64_t n = popup->numberOfItems();
  if (states)
    for (int64_t i = 0; i < std::min<int64_t>(n, capacity); ++i)
      states[i] = popup->itemAtIndex(i)->isEnabled() ? 1 : 0;
  return static_cast<int32_t>(n);
}

void CCControlSetIconWithPath(cf::Object* control, const cf::URL* fileURL) {
  if (!fileURL) return;
  // A null control needs no check here, because casting a null pointer in setImage gives null
  // again.
  cf::Ref<gfx::Image> image = gfx::loadImage(fileURL->path());
  if (image) setImage(control, image.get());
}

void CCControlSetIcon(cf::Object* control, cf::Object* image) {
  auto* img = as<gfx::Image>(image);
  if (!control || !img) return;
  if (setImage(control, img))
    if (auto* v = as<ui::View>(control)) v->setHidden(false);
}

void CCControlSetHidden(cf::Object* control, uint8_t hidden) {
  if (auto* v = as<ui::View>(control)) v->setHidden(hidden != 0);
}

void CCControlSetStaticText(cf::Object* control, const cf::String* text) {
  // An image view shows no text.
  if (as<ui::ImageView>(control)) return;
  // Null text clears the control; the temporary empty string lives until the call has returned.
  if (auto* c = as<ui::Control>(control)) c->setStringValue(text ? text : cf::str("").get());
}

void mGetRadioItemNum(cf::Object* object, int32_t* columns, int32_t* rows) {
  auto* m = as<ui::Matrix>(object);
  // On this early return the outputs keep their old contents, so the caller must set them
  // beforehand.
  if (!m || !columns || !rows) return;
  *columns = static_cast<int32_t>(m->numberOfColumns());
  *rows = static_cast<int32_t>(m->numberOfRows());
  if (*columns != 1 && *rows != 1) *columns = *rows = 0;
}

void ZTStaticTextSetEnable(ui::TextField* text, bool enabled) {
  if (text) text->setTextColor(enabled ? ui::colors::text : ui::colors::disabledText);
}

cf::Ref<ui::TextField> ZTCreateStaticText(ui::Rect frame) {
  // Made as a label: a field made editable first keeps its bezel, which reads as a border.
  auto t = cf::make<ui::TextField>(frame, false);
  t->setBordered(false);
  t->setEditable(false);
  t->setDrawsBackground(false);
  return t;
}

cf::Ref<ui::TextField> ZTCreateEditText(bool secure, ui::Rect frame) {
  if (secure) return cf::make<zt::ZTSecureTextField>(frame);
  return cf::make<zt::ZTTextField>(frame);
}

cf::Ref<ui::Matrix> ZTCreateRadioButton(int32_t count, ui::Rect buttonFrame) {
  // A negative count gives an empty matrix of height 0 instead of a negative frame; three buttons
  // 18 high give a height of 54.
  if (count < 0) count = 0;
  ui::Rect frame{buttonFrame.x, buttonFrame.y, buttonFrame.width, buttonFrame.height * count};
  auto m = cf::make<ui::Matrix>(frame, ui::MatrixMode::Radio, count, 1);
  m->setIntercellSpacing({0, 0});
  m->setCellSize({buttonFrame.width, buttonFrame.height});
  for (int32_t i = 0; i < count; ++i) {
    // A cell the matrix already holds is reused; only a missing one, or one of another class, is
    // replaced.
    auto* cell = dynamic_cast<ui::ButtonCell*>(m->cellAtRowColumn(i, 0));
    if (!cell) {
      auto c = cf::make<ui::ButtonCell>();
      m->putCell(c.get(), i, 0);
      // This raw pointer is used after c has gone, so it depends on the matrix keeping its own
      // reference.
      cell = c.get();
    }
    cell->setTitle("test");
    cell->setButtonType(ui::ButtonType::Radio);
  }
  return m;
}

cf::Ref<ui::PopUpButton> ZTCreatePopUpButton(ui::Rect frame) {
  auto p = cf::make<ui::PopUpButton>(frame, false);
  if (p) p->setAutoenablesItems(false);
  return p;
}

void ZTMoveControl(cf::Object* control, uint8_t absolute, float x, float y) {
  auto* v = as<ui::View>(control);
  if (!v) return;
  ui::Rect f = v->frame();
  // From x = 10, an x argument of 5 gives 5 when absolute and 15 otherwise.
  if (absolute) {
    f.x = x;
    f.y = y;
  } else {
    f.x += x;
    f.y += y;
  }
  v->setFrame(f);
}
