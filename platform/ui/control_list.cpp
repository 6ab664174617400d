/*
 * Walks a window's view tree and records each visible control, a parent before its subviews;
 * without a window the list is empty.
 */
#include "ui/control_list.h"

#include "ui/button.h"
#include "ui/popup_button.h"
#include "ui/text_field.h"
#include "ui/window.h"

namespace ui {

static void collect(const View* v, std::vector<ControlFrame>& out) {
  // A hidden view hides its whole subtree: its subviews are never visited.
  if (!v || v->isHidden()) return;
  if (auto* c = as<Control>(v)) {
    ControlFrame f{c->className(), c->identifier(), {}, c->convertRectToWindow(c->bounds()), c->isEnabled(), false};
    // Tested before Button, so a control matching both reports its selected item.
    if (auto* p = as<PopUpButton>(c))
      f.title = p->titleOfSelectedItem();
    else if (auto* b = as<Button>(c))
      f.title = b->title();
    else if (auto* t = as<TextField>(c)) {
      f.title = t->placeholderString();
      f.editable = t->isEditable();
    }
    out.push_back(std::move(f));
  }
  for (auto& s : v->subviews()) collect(s.get(), out);
}

std::vector<ControlFrame> listControls(const Window* w) {
  std::vector<ControlFrame> out;
  if (w) collect(w->contentView(), out);
  return out;
}

}  // namespace ui
