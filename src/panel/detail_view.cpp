/*
 * Turns control actions, drawing and the panel's start and end into calls of the subclass's CM
 * hooks, and lends the painter to the subclass for the length of one drawing.
 */
#include "panel/detail_view.h"

#include <string>

#include "runtime/class_registry.h"

namespace zt {

ZTDetailView::ZTDetailView() { registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); }); }

ZTDetailView::ZTDetailView(ui::Rect frame) : ui::View(frame) {
  registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); });
}

const char* ZTDetailView::className() const {
  static const std::string name = rt::frameworkClassName(kPlainClassName);
  return name.c_str();
}

void ZTDetailView::actEvent(cf::Object* sender) { CMActEvent(sender); }
void ZTDetailView::terminate() { CMTerminate(); }
void ZTDetailView::initialize(void* userData) { CMInitialize(userData); }
void ZTDetailView::drawRect(ui::Rect rect) { CMDrawRect(rect); }

void ZTDetailView::draw(ui::Painter& p) const {
  ui::View::draw(p);
  painter_ = &p;
  // Drawing asks the bundle's hook, which the platform declares on a mutable view.
  const_cast<ZTDetailView*>(this)->drawRect(bounds());
  // Cleared so that currentPainter() gives null once the hook has returned; the painter belongs to
  // the caller of draw.
  painter_ = nullptr;
}

}  // namespace zt
