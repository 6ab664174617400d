// Views: rectangles in a window's content, arranged in a tree. A view keeps its subviews alive;
// the superview and window links are borrowed.
#pragma once

#include <vector>

#include "ui/responder.h"

namespace ui {

class Painter;
class ScrollView;

class View : public Responder {
 public:
  static constexpr const char* kClassName = "View";
  View();
  explicit View(Rect frame);
  ~View() override;
  const char* className() const override { return kClassName; }

  // Frame in the superview's coordinates; bounds are the frame's size at the origin.
  Rect frame() const { return frame_; }
  virtual void setFrame(Rect r);
  void setFrameOrigin(Point p) { setFrame({p.x, p.y, frame_.width, frame_.height}); }
  void setFrameSize(Size s) { setFrame({frame_.x, frame_.y, s.width, s.height}); }
  Rect bounds() const { return {0, 0, frame_.width, frame_.height}; }
  // Coordinates grow downwards in every view.
  virtual bool isFlipped() const { return true; }

  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool h);
  bool isHiddenOrHasHiddenAncestor() const;

  // Every view keeps an enabled flag; controls show and honour it.
  virtual bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool e);

  virtual int64_t tag() const { return tag_; }
  virtual void setTag(int64_t t) { tag_ = t; }
  // This view or the first descendant (depth first) with the tag.
  View* viewWithTag(int64_t tag);
  // This view or the first descendant with the identifier.
  View* viewWithIdentifier(std::string_view id);

  View* superview() const { return superview_; }
  const std::vector<cf::Ref<View>>& subviews() const { return subviews_; }
  // Adds on top of the others; a view that has a superview is moved.
  void addSubview(View* v);
  void removeFromSuperview();
  bool isDescendantOf(const View* v) const;
  Window* window() const { return window_; }
  ScrollView* enclosingScrollView() const;

  Point convertPointToWindow(Point p) const;
  Rect convertRectToWindow(Rect r) const;
  Point convertPointFromWindow(Point p) const;
  // Whether Tab may move the keyboard focus here.
  virtual bool canBecomeKeyView() const { return acceptsFirstResponder() && !isHiddenOrHasHiddenAncestor(); }

  // The deepest visible view under a point in the superview's coordinates.
  virtual View* hitTest(Point p);

  // Drawing in the view's own coordinates; the renderer draws subviews afterwards.
  virtual void draw(Painter& p) const;
  // Tells the backend (if any) that the window must be drawn again.
  void setNeedsDisplay();
  int64_t displayRequests() const { return displayCount_; }

  const std::string& toolTip() const { return toolTip_; }
  void setToolTip(std::string t) { toolTip_ = std::move(t); }

 protected:
  virtual void viewDidMoveToWindow() {}

 private:
  friend class Window;
  void setWindowTree(Window* w);

  Rect frame_{};
  bool hidden_ = false;
  bool enabled_ = true;
  int64_t tag_ = 0;
  int64_t displayCount_ = 0;
  std::string toolTip_;
  View* superview_ = nullptr;
  Window* window_ = nullptr;
  std::vector<cf::Ref<View>> subviews_;
};

}  // namespace ui
