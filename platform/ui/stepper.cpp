/*
 * Moves a number by a fixed increment and draws the two arrow boxes for it. Clicks and arrow keys
 * end in step(), which wraps or stops at a limit, stores the result through setDoubleValue and
 * then sends the action. The limit setters re-clamp the value the same way.
 */
#include "ui/stepper.h"

#include <algorithm>

#include "ui/render.h"

namespace ui {

Stepper::Stepper() = default;
Stepper::Stepper(Rect frame) : Control(frame) {}

void Stepper::setDoubleValue(double v) {
  // std::clamp needs low <= high, so a maximum below the minimum counts as the minimum.
  value_ = std::clamp(v, min_, std::max(min_, max_));
  Control::setDoubleValue(value_);
}

void Stepper::setMinValue(double v) {
  min_ = v;
  setDoubleValue(value_);
}

void Stepper::setMaxValue(double v) {
  max_ = v;
  setDoubleValue(value_);
}

bool Stepper::step(double delta) {
  if (!isEnabled() || isHiddenOrHasHiddenAncestor()) return false;
  double v = value_ + delta;
  // A small tolerance so that 0.1 steps land on the limits.
  double eps = std::abs(increment_) * 1e-9;
  // Wrapping jumps to the opposite limit and drops the excess: with 0 to 59 and an increment of 1,
  // 59 steps up to 60 and becomes 0.
  if (v > max_ + eps) v = wraps_ ? min_ : max_;
  if (v < min_ - eps) v = wraps_ ? max_ : min_;
  setDoubleValue(v);
  sendAction();
  return true;
}

bool Stepper::stepUp() { return step(increment_); }
bool Stepper::stepDown() { return step(-increment_); }

void Stepper::mouseDown(const Event& e) {
  Point p = convertPointFromWindow(e.location);
  if (p.y < frame().height / 2)
    stepUp();
  else
    stepDown();
}

void Stepper::keyDown(const Event& e) {
  if (e.characters.size() == 1 && e.characters[0] == keys::UpArrow) {
    stepUp();
    return;
  }
  if (e.characters.size() == 1 && e.characters[0] == keys::DownArrow) {
    stepDown();
    return;
  }
  Control::keyDown(e);
}

void Stepper::draw(Painter& p) const {
  bool grey = p.greyed();
  if (!isEnabled()) p.setGreyed(true);
  Rect b = bounds();
  double h = b.height / 2;
  Color ink = p.ink(colors::text);
  for (int i = 0; i < 2; ++i) {
    Rect r{b.x + 1, b.y + i * h + 0.5, b.width - 2, h - 1};
    p.fillRoundedRect(r, 3, {0.98, 0.98, 0.98, 1});
    p.strokeRoundedRect(r, 3, p.ink({0.45, 0.45, 0.45, 1}));
    Point c = center(r);
    double d = i == 0 ? -1.5 : 1.5;
    p.line({c.x - 3, c.y - d}, {c.x, c.y + d}, ink, 1.5);
    p.line({c.x, c.y + d}, {c.x + 3, c.y - d}, ink, 1.5);
  }
  p.setGreyed(grey);
}

}  // namespace ui
