/*
 * Maintains the view tree, converts points between a view and its window, and finds the view under
 * a point. Adding and removing views keep three things in step: the parent's owning list, the
 * borrowed superview link and the window link of the whole subtree. Focus is given up through the
 * window before a view leaves it.
 */
#include "ui/view.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/render.h"
#include "ui/scroll_view.h"
#include "ui/window.h"

namespace ui {

View::View() = default;
View::View(Rect frame) : frame_(frame) {}

View::~View() {
  // A subview held elsewhere outlives its parent, so its borrowed link is cleared.
  for (auto& s : subviews_) s->superview_ = nullptr;
}

void View::setFrame(Rect r) {
  frame_ = r;
  setNeedsDisplay();
}

void View::setHidden(bool h) {
  if (h == hidden_) return;
  hidden_ = h;
  // A hidden view cannot keep the keyboard focus.
  if (h && window_) window_->releaseFocusIn(this, false);
  setNeedsDisplay();
}

bool View::isHiddenOrHasHiddenAncestor() const {
  for (const View* v = this; v; v = v->superview_)
    if (v->hidden_) return true;
  return false;
}

void View::setEnabled(bool e) {
  enabled_ = e;
  setNeedsDisplay();
}

View* View::viewWithTag(int64_t t) {
  if (tag() == t) return this;
  for (auto& s : subviews_)
    if (View* v = s->viewWithTag(t)) return v;
  return nullptr;
}

View* View::viewWithIdentifier(std::string_view id) {
  if (identifier() == id) return this;
  for (auto& s : subviews_)
    if (View* v = s->viewWithIdentifier(id)) return v;
  return nullptr;
}

void View::addSubview(View* v) {
  // Adding an ancestor, or the view itself, would make a cycle in the tree.
  if (!v || v == this || isDescendantOf(v)) return;
  cf::Ref<View> keep(v);
  v->removeFromSuperview();
  v->superview_ = this;
  subviews_.push_back(keep);
  v->setWindowTree(window_);
  setNeedsDisplay();
}

void View::removeFromSuperview() {
  View* sup = superview_;
  if (!sup) return;
  cf::Ref<View> keep(this);
  // Must run while the superview links are intact: the window walks up them to see whether its
  // focus lies in this subtree.
  if (window_) window_->releaseFocusIn(this, true);
  auto& list = sup->subviews_;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const cf::Ref<View>& r) { return r.get() == this; }),
             list.end());
  superview_ = nullptr;
  setWindowTree(nullptr);
}

bool View::isDescendantOf(const View* v) const {
  for (const View* p = this; p; p = p->superview_)
    if (p == v) return true;
  return false;
}

ScrollView* View::enclosingScrollView() const {
  for (View* p = superview_; p; p = p->superview_)
    if (auto* s = as<ScrollView>(p)) return s;
  return nullptr;
}

void View::setWindowTree(Window* w) {
  bool changed = window_ != w;
  window_ = w;
  // Subviews are moved first, so viewDidMoveToWindow sees the whole subtree in its new window.
  for (auto& s : subviews_) s->setWindowTree(w);
  if (changed) viewDidMoveToWindow();
}

Point View::convertPointToWindow(Point p) const {
  for (const View* v = this; v; v = v->superview_) {
    // Point {5, 5} in a view at {10, 20} whose parent sits at {100, 50} becomes {115, 75}.
    p.x += v->frame_.x;
    p.y += v->frame_.y;
  }
  return p;
}

Rect View::convertRectToWindow(Rect r) const {
  Point o = convertPointToWindow({r.x, r.y});
  return {o.x, o.y, r.width, r.height};
}

Point View::convertPointFromWindow(Point p) const {
  Point o = convertPointToWindow({0, 0});
  return {p.x - o.x, p.y - o.y};
}

View* View::hitTest(Point p) {
  if (hidden_ || !contains(frame_, p)) return nullptr;
  Point local{p.x - frame_.x, p.y - frame_.y};
  // Later subviews lie on top, so the search runs backwards.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
    if (View* v = (*it)->hitTest(local)) return v;
  return this;
}

void View::draw(Painter&) const {}

void View::setNeedsDisplay() {
  ++displayCount_;
  if (window_)
    if (Backend* b = Application::shared().backend()) b->windowNeedsDisplay(window_);
}

}  // namespace ui
