// Steppers ("little arrows"): a value moved by an increment between a minimum and a maximum,
// wrapping around at the ends when asked to.
#pragma once

#include "ui/control.h"

namespace ui {

class Stepper : public Control {
 public:
  static constexpr const char* kClassName = "Stepper";
  Stepper();
  explicit Stepper(Rect frame);
  const char* className() const override { return kClassName; }

  // Values are kept within minimum and maximum.
  double doubleValue() const override { return value_; }
  int64_t integerValue() const override { return static_cast<int64_t>(value_); }
  void setDoubleValue(double v) override;
  void setIntegerValue(int64_t v) override { setDoubleValue(static_cast<double>(v)); }
  double increment() const { return increment_; }
  void setIncrement(double i) { increment_ = i; }
  double minValue() const { return min_; }
  void setMinValue(double v);
  double maxValue() const { return max_; }
  void setMaxValue(double v);
  bool valueWraps() const { return wraps_; }
  void setValueWraps(bool w) { wraps_ = w; }
  bool autorepeat() const { return autorepeat_; }
  void setAutorepeat(bool a) { autorepeat_ = a; }

  // One click on the up or down arrow: moves the value and sends the action. False when
  // disabled or hidden.
  bool stepUp();
  bool stepDown();
  void mouseDown(const Event& e) override;
  // With the keyboard focus, the up and down arrows step.
  void keyDown(const Event& e) override;
  bool canBecomeKeyView() const override { return isEnabled() && !isHiddenOrHasHiddenAncestor(); }

  void draw(Painter& p) const override;

 private:
  bool step(double delta);
  double value_ = 0;
  double increment_ = 1;
  double min_ = 0;
  double max_ = 59;
  bool wraps_ = true;
  bool autorepeat_ = true;
};

}  // namespace ui
