/*
 * Scrolls a document view inside a clip view by placing the document at the negative of a stored
 * offset. The wheel, the scroller parts and scrollRectToVisible all end in scrollToPoint, which
 * clamps offset_ and calls layout to move the views. The scrollers store no position: they compute
 * value, knob size and enabled state from the scroll view each time they are asked, through a back
 * pointer that the scroll view sets and clears.
 */
#include "ui/scroll_view.h"

#include <algorithm>

#include "ui/render.h"

namespace ui {

Scroller::Scroller() = default;
Scroller::Scroller(Rect frame) : Control(frame) {}

// A missing scroll view or document counts as size 0, so the callers need no null checks of their
// own.
static double axisDoc(const ScrollView* s, bool v) {
  View* d = s ? s->documentView() : nullptr;
  return d ? (v ? d->frame().height : d->frame().width) : 0;
}
static double axisClip(const ScrollView* s, bool v) {
  return s ? (v ? s->contentSize().height : s->contentSize().width) : 0;
}

// With a document of 500, a clip of 200 and an offset of 150 the result is 150 / 300 = 0.5. The
// early return also covers a scroller without a scroll view, whose range is 0, so the pointer is
// not followed when null.
double Scroller::doubleValue() const {
  double range = axisDoc(scrollView_, isVertical()) - axisClip(scrollView_, isVertical());
  if (range <= 0) return 0;
  Rect vis = scrollView_->documentVisibleRect();
  return std::clamp((isVertical() ? vis.y : vis.x) / range, 0.0, 1.0);
}

double Scroller::knobProportion() const {
  double doc = axisDoc(scrollView_, isVertical());
  return doc <= 0 ? 1 : std::min(1.0, axisClip(scrollView_, isVertical()) / doc);
}

// A proportion of 1 means the whole document fits, or there is none, so there is nothing to
// scroll.
bool Scroller::isEnabled() const { return Control::isEnabled() && knobProportion() < 1; }

// For a vertical scroller 15 wide and 130 long, showing 0.4 of the document at value 0.5: arrows
// 15, slot 100, knob 40, knob start 15 + 60 * 0.5 = 45, leaving 30 for each page area. An arrow
// takes at most a third of the length, so the slot cannot go negative.
Rect Scroller::rectForPart(ScrollerPart part) const {
  Rect b = bounds();
  bool v = isVertical();
  double len = v ? b.height : b.width, thick = v ? b.width : b.height;
  double arrow = std::min(thick, len / 3);
  auto mk = [&](double start, double size) {
    return v ? Rect{0, start, thick, size} : Rect{start, 0, size, thick};
  };
  double slot = len - 2 * arrow;
  // Keeps the knob at least 12 long for very long documents, or as long as the slot if that is
  // shorter.
  double knob = std::max(slot * knobProportion(), std::min(slot, 12.0));
  double knobStart = arrow + (slot - knob) * doubleValue();
  switch (part) {
    case ScrollerPart::DecrementLine:
      return mk(0, arrow);
    case ScrollerPart::IncrementLine:
      return mk(len - arrow, arrow);
    case ScrollerPart::KnobSlot:
      return mk(arrow, slot);
    case ScrollerPart::Knob:
      return isEnabled() ? mk(knobStart, knob) : Rect{};
    case ScrollerPart::DecrementPage:
      return isEnabled() ? mk(arrow, knobStart - arrow) : Rect{};
    case ScrollerPart::IncrementPage:
      return isEnabled() ? mk(knobStart + knob, len - arrow - knobStart - knob) : Rect{};
    case ScrollerPart::NoPart:
      break;
  }
  return {};
}

ScrollerPart Scroller::testPart(Point p) const {
  // KnobSlot is not tested because it overlaps the knob and both page areas.
  for (auto part : {ScrollerPart::DecrementLine, ScrollerPart::IncrementLine, ScrollerPart::Knob,
                    ScrollerPart::DecrementPage, ScrollerPart::IncrementPage})
    if (contains(rectForPart(part), p)) return part;
  return ScrollerPart::NoPart;
}

void Scroller::mouseDown(const Event& e) {
  if (!isEnabled() || !scrollView_) return;
  hitPart_ = testPart(convertPointFromWindow(e.location));
  // Scrolls before sending the action, so its receiver sees the new position. A press on the knob
  // scrolls nothing but still sends the action.
  scrollView_->scrollByPart(isVertical(), hitPart_);
  sendAction();
}

void Scroller::draw(Painter& p) const {
  Rect b = bounds();
  p.fillRect(b, {0.9, 0.9, 0.9, 1});
  p.strokeRect({0.5, 0.5, b.width - 1, b.height - 1}, {0.7, 0.7, 0.7, 1});
  if (isEnabled()) p.fillRoundedRect(rectForPart(ScrollerPart::Knob), 3, {0.6, 0.6, 0.6, 1});
}

ScrollView::ScrollView() : ScrollView(Rect{0, 0, 100, 100}) {}
ScrollView::ScrollView(Rect frame)
    : View(frame), clip_(cf::make<View>()), vScroller_(cf::make<Scroller>()), hScroller_(cf::make<Scroller>()) {
  vScroller_->scrollView_ = this;
  hScroller_->scrollView_ = this;
  addSubview(clip_.get());
  layout();
}
// The scrollers are reference counted and may outlive this view, so their back pointers are
// cleared.
ScrollView::~ScrollView() {
  vScroller_->scrollView_ = nullptr;
  hScroller_->scrollView_ = nullptr;
}

void ScrollView::setDocumentView(View* v) {
  if (document_) document_->removeFromSuperview();
  document_ = cf::Ref<View>(v);
  if (v) clip_->addSubview(v);
  offset_ = {};
  layout();
}

void ScrollView::setHasVerticalScroller(bool h) {
  hasV_ = h;
  if (h) addSubview(vScroller_.get()); else vScroller_->removeFromSuperview();
  layout();
}

void ScrollView::setHasHorizontalScroller(bool h) {
  hasH_ = h;
  if (h) addSubview(hScroller_.get()); else hScroller_->removeFromSuperview();
  layout();
}

// The 2 is the border, one unit on each side; layout starts the clip at 1,1 to match.
Size ScrollView::contentSize() const {
  return {std::max(0.0, frame().width - (hasV_ ? kScrollerWidth : 0) - 2),
          std::max(0.0, frame().height - (hasH_ ? kScrollerWidth : 0) - 2)};
}

Rect ScrollView::documentVisibleRect() const {
  Size c = contentSize();
  return {offset_.x, offset_.y, c.width, c.height};
}

void ScrollView::scrollToPoint(Point p) {
  Size c = contentSize();
  Size d = document_ ? Size{document_->frame().width, document_->frame().height} : Size{};
  // The inner max keeps the upper bound from going below 0 when the document is smaller than the
  // clip, which std::clamp does not allow.
  offset_.x = std::clamp(p.x, 0.0, std::max(0.0, d.width - c.width));
  offset_.y = std::clamp(p.y, 0.0, std::max(0.0, d.height - c.height));
  layout();
}

void ScrollView::scrollWheel(const Event& e) {
  Rect v = documentVisibleRect();
  scrollToPoint({v.x + e.deltaX * lineScroll_, v.y + e.deltaY * lineScroll_});
}

// Moves each axis as little as possible. With 100 to 300 visible, a rectangle at 350 of height 20
// gives 370 - 200 = 170, which puts its lower edge at the edge of the view.
void ScrollView::scrollRectToVisible(Rect r) {
  Rect v = documentVisibleRect();
  Point o{v.x, v.y};
  if (r.y < v.y) o.y = r.y;
  else if (r.y + r.height > v.y + v.height) o.y = r.y + r.height - v.height;
  if (r.x < v.x) o.x = r.x;
  else if (r.x + r.width > v.x + v.width) o.x = r.x + r.width - v.width;
  scrollToPoint(o);
}

void ScrollView::scrollByPart(bool vertical, ScrollerPart part) {
  // A page is one line short of the visible length, so a line of context stays in view; the max
  // below makes it at least one line in a tiny view.
  double page = (vertical ? contentSize().height : contentSize().width) - lineScroll_;
  double d = 0;
  switch (part) {
    case ScrollerPart::DecrementLine: d = -lineScroll_; break;
    case ScrollerPart::IncrementLine: d = lineScroll_; break;
    case ScrollerPart::DecrementPage: d = -std::max(page, lineScroll_); break;
    case ScrollerPart::IncrementPage: d = std::max(page, lineScroll_); break;
    default: return;
  }
  scrollToPoint(vertical ? Point{offset_.x, offset_.y + d} : Point{offset_.x + d, offset_.y});
}

void ScrollView::setFrame(Rect r) {
  View::setFrame(r);
  layout();
}

void ScrollView::layout() {
  if (!clip_) return;
  Size c = contentSize();
  clip_->setFrame({1, 1, c.width, c.height});
  // Only the origin changes, so the document keeps its own size, on which the scroll range
  // depends.
  if (document_) document_->setFrameOrigin({-offset_.x, -offset_.y});
  if (vScroller_) vScroller_->setFrame({frame().width - kScrollerWidth - 1, 1, kScrollerWidth, c.height});
  if (hScroller_) hScroller_->setFrame({1, frame().height - kScrollerWidth - 1, c.width, kScrollerWidth});
}

View* ScrollView::hitTest(Point p) { return View::hitTest(p); }

void ScrollView::draw(Painter& p) const {
  p.fillRect(bounds(), colors::textBackground);
  // The half-unit inset centres the line in the outermost unit, the margin that contentSize leaves
  // free.
  p.strokeRect({0.5, 0.5, frame().width - 1, frame().height - 1}, {0.6, 0.6, 0.6, 1});
}

}  // namespace ui
