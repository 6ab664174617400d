// Scroll views: a clip of a larger document view, with scrollers. Scrolling moves the document
// view's origin; the scrollers' parts step by a line or a page.
#pragma once

#include "ui/control.h"

namespace ui {

class ScrollView;

enum class ScrollerPart { NoPart, DecrementPage, Knob, IncrementPage, DecrementLine, IncrementLine, KnobSlot };

class Scroller : public Control {
 public:
  static constexpr const char* kClassName = "Scroller";
  Scroller();
  explicit Scroller(Rect frame);
  const char* className() const override { return kClassName; }

  bool isVertical() const { return frame().height >= frame().width; }
  // The knob's position, 0 (top or left) to 1.
  double doubleValue() const override;
  double knobProportion() const;
  // Enabled while the document is larger than the clip.
  bool isEnabled() const override;
  Rect rectForPart(ScrollerPart part) const;
  ScrollerPart testPart(Point p) const;
  ScrollerPart hitPart() const { return hitPart_; }
  // A click on a part scrolls the enclosing scroll view.
  void mouseDown(const Event& e) override;
  void draw(Painter& p) const override;

 private:
  friend class ScrollView;
  ScrollView* scrollView_ = nullptr;
  ScrollerPart hitPart_ = ScrollerPart::NoPart;
};

class ScrollView : public View {
 public:
  static constexpr const char* kClassName = "ScrollView";
  static constexpr double kScrollerWidth = 15;
  ScrollView();
  explicit ScrollView(Rect frame);
  ~ScrollView() override;
  const char* className() const override { return kClassName; }

  View* documentView() const { return document_.get(); }
  void setDocumentView(View* v);
  bool hasVerticalScroller() const { return hasV_; }
  void setHasVerticalScroller(bool h);
  bool hasHorizontalScroller() const { return hasH_; }
  void setHasHorizontalScroller(bool h);
  Scroller* verticalScroller() const { return hasV_ ? vScroller_.get() : nullptr; }
  Scroller* horizontalScroller() const { return hasH_ ? hScroller_.get() : nullptr; }
  double lineScroll() const { return lineScroll_; }
  void setLineScroll(double l) { lineScroll_ = l; }

  // The clip's size and the visible part of the document, in the document's coordinates.
  Size contentSize() const;
  Rect documentVisibleRect() const;
  // Scrolls so that the document point is at the clip's top-left, clamped to the document.
  void scrollToPoint(Point p);
  void scrollRectToVisible(Rect r);
  void scrollByPart(bool vertical, ScrollerPart part);
  // The wheel moves the document by its deltas in lines.
  void scrollWheel(const Event& e);

  void setFrame(Rect r) override;
  View* hitTest(Point p) override;
  void draw(Painter& p) const override;

 private:
  void layout();
  cf::Ref<View> clip_;
  cf::Ref<View> document_;
  cf::Ref<Scroller> vScroller_, hScroller_;
  bool hasV_ = false, hasH_ = false;
  double lineScroll_ = 17;
  Point offset_{};
};

}  // namespace ui
