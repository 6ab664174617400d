// Controls and their cells. A cell holds a control's value and look (title, state, font,
// image, enabled); a control shows one cell (matrices and tables show many) and sends its action
// to its target when the user acts on it.
#pragma once

#include "cf/dictionary.h"
#include "cf/string.h"
#include "ui/view.h"

namespace gfx {
class Image;
}

namespace ui {

enum class ControlSize { Regular, Small, Mini };
// Cell and button states.
inline constexpr int64_t kOffState = 0;
inline constexpr int64_t kOnState = 1;
inline constexpr int64_t kMixedState = -1;

// Posted (object: the control) when the user clicks or chooses a disabled control, or a disabled
// item or cell of an enabled one. Nothing changes; the notification lets the control's owner say
// why it cannot be chosen. userInfo: the index of the item chosen (pop-ups) or the row and column
// of the cell clicked (matrices); none when no item or cell was named (a click on the control).
inline constexpr const char* kControlDisabledChoiceNotification = "ControlDisabledChoiceNotification";
inline constexpr const char* kDisabledChoiceIndexKey = "index";
inline constexpr const char* kDisabledChoiceRowKey = "row";
inline constexpr const char* kDisabledChoiceColumnKey = "column";

class Control;

class Cell : public Responder {
 public:
  static constexpr const char* kClassName = "Cell";
  Cell();
  explicit Cell(std::string title);
  ~Cell() override;
  const char* className() const override { return kClassName; }

  const std::string& title() const { return title_; }
  virtual void setTitle(std::string t);
  // The value; a cell without one answers the title as its string value.
  cf::Object* objectValue() const { return value_.get(); }
  virtual void setObjectValue(cf::Object* v);
  virtual cf::Ref<cf::String> stringValue() const;
  virtual void setStringValue(const cf::String* s);
  int64_t integerValue() const;
  double doubleValue() const;
  void setIntegerValue(int64_t v);
  void setDoubleValue(double v);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool e) { enabled_ = e; }
  int64_t state() const { return state_; }
  virtual void setState(int64_t s) { state_ = s; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; }
  int64_t tag() const { return tag_; }
  void setTag(int64_t t) { tag_ = t; }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = std::move(f); }
  TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment a) { alignment_ = a; }
  gfx::Image* image() const;
  void setImage(gfx::Image* image);
  cf::Object* representedObject() const { return represented_.get(); }
  void setRepresentedObject(cf::Object* o);
  ControlSize controlSize() const { return size_; }
  void setControlSize(ControlSize s) { size_ = s; }

  // Cells inside matrices and tables send their own action; a lone control's cell sends the
  // control's.
  Responder* target() const { return target_; }
  void setTarget(Responder* t) { target_ = t; }
  const std::string& action() const { return action_; }
  void setAction(std::string a) { action_ = std::move(a); }

  // The view that shows the cell, borrowed.
  Control* controlView() const { return controlView_; }
  void setControlView(Control* c) { controlView_ = c; }

  // Draws the whole cell or only its content (title, image) into the frame.
  virtual void drawWithFrame(Painter& p, Rect frame, const View* inView) const;
  virtual void drawInteriorWithFrame(Painter& p, Rect frame, const View* inView) const;
  virtual cf::Ref<Cell> copyCell() const;

 protected:
  void copyInto(Cell& c) const;

 private:
  std::string title_;
  cf::Ref<cf::Object> value_;
  cf::Ref<cf::Object> image_;
  cf::Ref<cf::Object> represented_;
  bool enabled_ = true;
  bool highlighted_ = false;
  int64_t state_ = kOffState;
  int64_t tag_ = 0;
  Font font_;
  TextAlignment alignment_ = TextAlignment::Natural;
  ControlSize size_ = ControlSize::Regular;
  Responder* target_ = nullptr;
  std::string action_;
  Control* controlView_ = nullptr;
};

class Control : public View {
 public:
  static constexpr const char* kClassName = "Control";
  Control();
  explicit Control(Rect frame);
  ~Control() override;
  const char* className() const override { return kClassName; }

  // Made on first use by makeCell(), so subclasses get their own kind of cell.
  Cell* cell() const {
    ensureCell();
    return cell_.get();
  }
  void setCell(Cell* c);

  // Target and action: the target is borrowed; with no target the action travels the
  // responder chain (the key window's views, the window, its delegate, the application).
  Responder* target() const { return target_; }
  void setTarget(Responder* t) { target_ = t; }
  const std::string& action() const { return action_; }
  void setAction(std::string selector) { action_ = std::move(selector); }
  // Sends the action as a user's act would; false when nobody answered it.
  bool sendAction(std::string_view action, Responder* target);
  bool sendAction() { return sendAction(action_, target_); }

  bool isEnabled() const override;
  void setEnabled(bool e) override;
  int64_t tag() const override;
  void setTag(int64_t t) override;

  virtual cf::Ref<cf::String> stringValue() const;
  virtual void setStringValue(const cf::String* s);
  cf::Object* objectValue() const;
  virtual void setObjectValue(cf::Object* v);
  virtual int64_t integerValue() const;
  virtual void setIntegerValue(int64_t v);
  int32_t intValue() const { return static_cast<int32_t>(integerValue()); }
  void setIntValue(int32_t v) { setIntegerValue(v); }
  virtual double doubleValue() const;
  virtual void setDoubleValue(double v);

  const Font& font() const;
  void setFont(Font f);
  TextAlignment alignment() const;
  void setAlignment(TextAlignment a);
  ControlSize controlSize() const;
  void setControlSize(ControlSize s);

  void draw(Painter& p) const override;

 protected:
  // Posts kControlDisabledChoiceNotification for this control with the given userInfo (or none).
  void postDisabledChoice(cf::Dictionary* userInfo = nullptr);
  // The cell a control of this class starts with.
  virtual cf::Ref<Cell> makeCell() const;
  void ensureCell() const;

 private:
  mutable cf::Ref<Cell> cell_;
  Responder* target_ = nullptr;
  std::string action_;
};

}  // namespace ui
