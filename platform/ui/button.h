// Push buttons, check boxes and radio buttons: a button cell with a type (how clicking changes
// the state), a bezel style (its look) and an optional key equivalent ("\r" for the default
// button, "\x1b" for the cancel button).
#pragma once

#include "ui/control.h"

namespace ui {

enum class ButtonType {
  MomentaryLight = 0,
  PushOnPushOff = 1,
  Toggle = 2,
  Switch = 3,  // check box
  Radio = 4,
  MomentaryChange = 5,
  OnOff = 6,
  MomentaryPushIn = 7,
};

enum class BezelStyle {
  Rounded = 1,
  RegularSquare = 2,
  Disclosure = 5,
  ShadowlessSquare = 6,
  Circular = 7,
  TexturedSquare = 8,
  HelpButton = 9,
  SmallSquare = 10,
  TexturedRounded = 11,
  RoundRect = 12,
  Recessed = 13,
  RoundedDisclosure = 14,
  Inline = 15,
};

class ButtonCell : public Cell {
 public:
  static constexpr const char* kClassName = "ButtonCell";
  ButtonCell();
  explicit ButtonCell(std::string title);
  const char* className() const override { return kClassName; }

  ButtonType buttonType() const { return type_; }
  void setButtonType(ButtonType t) { type_ = t; }
  BezelStyle bezelStyle() const { return bezel_; }
  void setBezelStyle(BezelStyle b) { bezel_ = b; }
  bool isBordered() const { return bordered_; }
  void setBordered(bool b) { bordered_ = b; }
  bool allowsMixedState() const { return allowsMixed_; }
  void setAllowsMixedState(bool a) { allowsMixed_ = a; }
  const std::string& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(std::string k) { keyEquivalent_ = std::move(k); }
  const std::string& alternateTitle() const { return alternateTitle_; }
  void setAlternateTitle(std::string t) { alternateTitle_ = std::move(t); }

  bool isCheckBox() const { return type_ == ButtonType::Switch; }
  bool isRadio() const { return type_ == ButtonType::Radio; }
  // The state after one click: switches and toggles flip, radios turn on, others stay.
  int64_t nextState() const;

  void drawWithFrame(Painter& p, Rect frame, const View* inView) const override;
  cf::Ref<Cell> copyCell() const override;

 private:
  ButtonType type_ = ButtonType::MomentaryPushIn;
  BezelStyle bezel_ = BezelStyle::Rounded;
  bool bordered_ = true;
  bool allowsMixed_ = false;
  std::string keyEquivalent_;
  std::string alternateTitle_;
};

class Button : public Control {
 public:
  static constexpr const char* kClassName = "Button";
  Button();
  explicit Button(Rect frame, std::string title = {});
  const char* className() const override { return kClassName; }

  ButtonCell* buttonCell() const;
  const std::string& title() const;
  void setTitle(std::string t);
  const std::string& alternateTitle() const;
  void setAlternateTitle(std::string t);
  // State is the integer value of a button.
  int64_t state() const;
  void setState(int64_t s);
  void setIntegerValue(int64_t v) override { setState(v); }
  ButtonType buttonType() const;
  void setButtonType(ButtonType t);
  BezelStyle bezelStyle() const;
  void setBezelStyle(BezelStyle b);
  bool isBordered() const;
  void setBordered(bool b);
  const std::string& keyEquivalent() const;
  void setKeyEquivalent(std::string k);
  gfx::Image* image() const;
  void setImage(gfx::Image* i);
  bool allowsMixedState() const;
  void setAllowsMixedState(bool a);

  // A click: nothing when hidden; when disabled, nothing but the disabled-choice notification
  // (control.h); otherwise the state moves on and the action is sent. Answers whether the click
  // happened.
  virtual bool performClick();
  void mouseDown(const Event& e) override;
  // With the keyboard focus, Space clicks.
  void keyDown(const Event& e) override;
  bool canBecomeKeyView() const override { return isEnabled() && !isHiddenOrHasHiddenAncestor(); }

 protected:
  cf::Ref<Cell> makeCell() const override;
};

}  // namespace ui
