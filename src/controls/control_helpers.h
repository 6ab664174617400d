// Guarded helpers on controls. CC... functions fill an existing control and quietly do nothing
// when it does not answer the operation; ZT... functions make controls in the framework's
// standard form (the caller owns them) or adjust them. Frames are in the parent's coordinates.
#pragma once

#include <cstdint>

#include "cf/object.h"
#include "cf/url.h"
#include "ui/geometry.h"

namespace ui {
class View;
class TextField;
class Matrix;
class PopUpButton;
}  // namespace ui

// The pop-up's number of items (-1 without a pop-up); writes 1 (enabled) or 0 per item, at most
// capacity entries.
int32_t CCGetPopupButtonItemState(cf::Object* popup, int32_t capacity, uint8_t* states);
// Shows the image file's first image; the control's visibility is not changed.
void CCControlSetIconWithPath(cf::Object* control, const cf::URL* fileURL);
// Shows the image (a platform image only) and makes the control visible.
void CCControlSetIcon(cf::Object* control, cf::Object* image);
void CCControlSetHidden(cf::Object* control, uint8_t hidden);
void CCControlSetStaticText(cf::Object* control, const cf::String* text);
// A radio group is one row or one column: any other shape gives 0 and 0.
void mGetRadioItemNum(cf::Object* matrix, int32_t* columns, int32_t* rows);

void ZTStaticTextSetEnable(ui::TextField* text, bool enabled);
cf::Ref<ui::TextField> ZTCreateStaticText(ui::Rect frame);
// A filtered edit field: ZTSecureTextField when secure, else ZTTextField.
cf::Ref<ui::TextField> ZTCreateEditText(bool secure, ui::Rect frame);
// n radio cells in one column, each the given frame's size; the matrix is n times as high.
cf::Ref<ui::Matrix> ZTCreateRadioButton(int32_t count, ui::Rect buttonFrame);
cf::Ref<ui::PopUpButton> ZTCreatePopUpButton(ui::Rect frame);
// Moves the origin by (x, y), or to (x, y) when absolute; the size is kept.
void ZTMoveControl(cf::Object* control, uint8_t absolute, float x, float y);
