/*
 * Draws push buttons, check boxes and radio buttons, and turns a mouse press or the space bar into
 * a state change and an action. The cell holds type, look and state; the control's accessors
 * forward to it. Both kinds of input end in performClick(), which stores the cell's nextState()
 * before it sends the action, so the receiver already reads the new state.
 */
#include "ui/button.h"

#include "ui/render.h"

namespace ui {

ButtonCell::ButtonCell() = default;
ButtonCell::ButtonCell(std::string title) : Cell(std::move(title)) {}

// With mixed allowed the cycle is off, on, mixed, off (0, 1, -1, 0). Without it, a state other
// than on becomes on. A radio button only turns itself on; clearing its neighbours is not done
// here.
int64_t ButtonCell::nextState() const {
  switch (type_) {
    case ButtonType::Switch:
    case ButtonType::Toggle:
    case ButtonType::PushOnPushOff:
    case ButtonType::OnOff:
      if (allowsMixed_) return state() == kOffState ? kOnState : state() == kOnState ? kMixedState : kOffState;
      return state() == kOnState ? kOffState : kOnState;
    case ButtonType::Radio:
      return kOnState;
    default:
      return state();
  }
}

void ButtonCell::drawWithFrame(Painter& p, Rect f, const View*) const {
  // The painter's greyed flag is saved here and put back at the end. An enabled cell never clears
  // it, so it stays grey when the caller is already drawing greyed.
  bool grey = p.greyed();
  if (!isEnabled()) p.setGreyed(true);
  Color ink = p.ink(colors::text);
  if (type_ == ButtonType::Switch || type_ == ButtonType::Radio) {
    double box = 12, y = f.y + (f.height - box) / 2;
    Rect b{f.x + 2, y, box, box};
    if (type_ == ButtonType::Switch) {
      p.fillRect(b, colors::textBackground);
      p.strokeRect(b, ink);
      if (state() == kOnState) {
        p.line({b.x + 2.5, b.y + 6}, {b.x + 5, b.y + 9.5}, ink, 2);
        p.line({b.x + 5, b.y + 9.5}, {b.x + 10, b.y + 2.5}, ink, 2);
      } else if (state() == kMixedState) {
        p.line({b.x + 3, b.y + 6}, {b.x + 9, b.y + 6}, ink, 2);
      }
    } else {
      Point c = center(b);
      p.fillCircle(c, box / 2, colors::textBackground);
      p.strokeCircle(c, box / 2 - 0.5, ink);
      if (state() == kOnState) p.fillCircle(c, 3, ink);
    }
    // The box ends at f.x + 14 and the title starts at f.x + 17; its width of f.width - 19 leaves
    // 2 units free on the right.
    p.drawText(title(), {b.x + box + 5, f.y, f.width - box - 7, f.height}, font(), ink);
  } else {
    // A disabled button loses the default look even though it keeps its key equivalent.
    bool isDefault = keyEquivalent_ == "\r" && isEnabled();
    bool lit = isHighlighted() || (type_ != ButtonType::MomentaryPushIn &&
                                   type_ != ButtonType::MomentaryLight && state() == kOnState);
    Rect b{f.x + 1, f.y + 1, f.width - 2, f.height - 2};
    if (bordered_) {
      Color fill = isDefault || lit ? colors::selection : Color{0.97, 0.97, 0.97, 1};
      double radius = bezel_ == BezelStyle::Rounded ? 5 : 1;
      p.fillRoundedRect(b, radius, fill);
      p.strokeRoundedRect(b, radius, p.ink({0.45, 0.45, 0.45, 1}));
      if (isDefault || lit) ink = {1, 1, 1, 1};
    }
    Rect text = b;
    if (gfx::Image* img = image()) {
      double side = std::min(b.height - 4, b.width - 4);
      Rect ir{b.x + (b.width - side) / 2, b.y + (b.height - side) / 2, side, side};
      // A lone image is centred; with a title it moves to the left edge. For a 100 by 24 frame, b
      // is 98 by 22 and side is 18, so the text starts 26 into b and is 72 wide, ending at b's
      // right edge.
      if (!title().empty()) {
        ir.x = b.x + 4;
        text.x = ir.x + side + 4;
        text.width = b.width - side - 8;
      }
      p.drawImage(*img, ir, p.greyed() ? 0.5 : 1);
    }
    if (!title().empty()) p.drawText(title(), text, font(), ink, TextAlignment::Center);
  }
  p.setGreyed(grey);
}

// copyInto() carries the fields of Cell; a field added to ButtonCell must be added here too, or
// copies fall back to its default.
cf::Ref<Cell> ButtonCell::copyCell() const {
  auto c = cf::make<ButtonCell>();
  copyInto(*c);
  c->type_ = type_;
  c->bezel_ = bezel_;
  c->bordered_ = bordered_;
  c->allowsMixed_ = allowsMixed_;
  c->keyEquivalent_ = keyEquivalent_;
  c->alternateTitle_ = alternateTitle_;
  return c;
}

Button::Button() = default;
// setTitle() creates the cell while this constructor runs, so makeCell() resolves to Button's
// version even when a subclass overrides it.
Button::Button(Rect frame, std::string title) : Control(frame) { setTitle(std::move(title)); }

cf::Ref<Cell> Button::makeCell() const { return cf::make<ButtonCell>(); }
// The cast is unchecked: a cell installed with setCell() must be a ButtonCell.
ButtonCell* Button::buttonCell() const { return static_cast<ButtonCell*>(cell()); }

const std::string& Button::title() const { return cell()->title(); }
void Button::setTitle(std::string t) {
  cell()->setTitle(std::move(t));
  setNeedsDisplay();
}
const std::string& Button::alternateTitle() const { return buttonCell()->alternateTitle(); }
void Button::setAlternateTitle(std::string t) { buttonCell()->setAlternateTitle(std::move(t)); }
int64_t Button::state() const { return cell()->state(); }
void Button::setState(int64_t s) {
  // Unknown values collapse to on: 5 becomes 1, and so does -1 unless mixed is allowed. Call
  // setAllowsMixedState(true) before setting the mixed state.
  if (s != kOnState && s != kOffState && !(s == kMixedState && allowsMixedState())) s = s ? kOnState : kOffState;
  cell()->setState(s);
  setNeedsDisplay();
}
ButtonType Button::buttonType() const { return buttonCell()->buttonType(); }
void Button::setButtonType(ButtonType t) {
  buttonCell()->setButtonType(t);
  if (t == ButtonType::Switch || t == ButtonType::Radio) setBordered(false);
}
BezelStyle Button::bezelStyle() const { return buttonCell()->bezelStyle(); }
void Button::setBezelStyle(BezelStyle b) { buttonCell()->setBezelStyle(b); }
bool Button::isBordered() const { return buttonCell()->isBordered(); }
void Button::setBordered(bool b) { buttonCell()->setBordered(b); }
const std::string& Button::keyEquivalent() const { return buttonCell()->keyEquivalent(); }
void Button::setKeyEquivalent(std::string k) { buttonCell()->setKeyEquivalent(std::move(k)); }
gfx::Image* Button::image() const { return cell()->image(); }
void Button::setImage(gfx::Image* i) { cell()->setImage(i); }
bool Button::allowsMixedState() const { return buttonCell()->allowsMixedState(); }
void Button::setAllowsMixedState(bool a) { buttonCell()->setAllowsMixedState(a); }

bool Button::performClick() {
  // Hidden is tested before disabled, so a button that is both posts no notification.
  if (isHiddenOrHasHiddenAncestor()) return false;
  if (!isEnabled()) {
    postDisabledChoice();
    return false;
  }
  cell()->setState(buttonCell()->nextState());
  setNeedsDisplay();
  sendAction();
  return true;
}

void Button::mouseDown(const Event&) { performClick(); }

void Button::keyDown(const Event& e) {
  // Space is consumed even when performClick() refuses the click.
  if (e.characters == u" ") {
    performClick();
    return;
  }
  Control::keyDown(e);
}

}  // namespace ui
