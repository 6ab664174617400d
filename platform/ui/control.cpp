/*
 * Keeps a control's value and look in a cell, with the control forwarding to it and asking for
 * redisplay when the value changes. The cell has one value slot, which the string, integer and
 * double readers convert on demand, falling back to the title or the state. A control makes its
 * cell on first use, and the cell's plain back pointer is cleared when the cell is replaced or the
 * control dies. Drawing goes to the cell, actions to the shared application.
 */
#include "ui/control.h"

#include <cstdlib>

#include "cf/number.h"
#include "graphics/image.h"
#include "ui/application.h"
#include "ui/notification_center.h"
#include "ui/render.h"

namespace ui {

Cell::Cell() = default;
Cell::Cell(std::string title) : title_(std::move(title)) {}
Cell::~Cell() = default;

void Cell::setTitle(std::string t) { title_ = std::move(t); }

void Cell::setObjectValue(cf::Object* v) { value_ = cf::Ref<cf::Object>(v); }

// The title answers only when no value is set; a value that is neither string nor number does not
// fall back to it. Reals use %g, which keeps six significant digits: 1234567.0 reads as
// 1.23457e+06.
cf::Ref<cf::String> Cell::stringValue() const {
  if (auto* s = cf::dyn<cf::String>(value_.get())) return cf::Ref<cf::String>(s);
  if (auto* n = cf::dyn<cf::Number>(value_.get())) {
    if (n->isReal()) return cf::String::createFormat("%g", n->doubleValue());
    return cf::String::createFormat("%lld", static_cast<long long>(n->int64Value()));
  }
  if (!value_) return cf::str(title_);
  return cf::str("");
}

void Cell::setStringValue(const cf::String* s) {
  // Null still stores a string object. Clearing the slot instead would make stringValue() answer
  // the title and integerValue() the state.
  value_ = cf::Ref<cf::Object>(s ? const_cast<cf::String*>(s) : cf::str("").get());
}

// Strings are parsed from the front: "12abc" gives 12, "abc" gives 0, and "3.7" gives 3 here but
// 3.7 from doubleValue(). Without a number or string the state answers.
int64_t Cell::integerValue() const {
  if (auto* n = cf::dyn<cf::Number>(value_.get())) return n->int64Value();
  if (auto* s = cf::dyn<cf::String>(value_.get())) return std::strtoll(s->c_str(), nullptr, 10);
  return state_;
}

double Cell::doubleValue() const {
  if (auto* n = cf::dyn<cf::Number>(value_.get())) return n->doubleValue();
  if (auto* s = cf::dyn<cf::String>(value_.get())) return std::strtod(s->c_str(), nullptr);
  return static_cast<double>(state_);
}

// Fills the value slot and leaves state_ alone, so from then on integerValue() reads this number
// and no longer the state.
void Cell::setIntegerValue(int64_t v) { value_ = cf::Number::create(v); }
void Cell::setDoubleValue(double v) { value_ = cf::Number::create(v); }

// The cast holds because setImage() and copyInto() are the only writers of image_.
gfx::Image* Cell::image() const { return static_cast<gfx::Image*>(image_.get()); }
void Cell::setImage(gfx::Image* image) { image_ = cf::Ref<cf::Object>(image); }
void Cell::setRepresentedObject(cf::Object* o) { represented_ = cf::Ref<cf::Object>(o); }

void Cell::drawWithFrame(Painter& p, Rect frame, const View* inView) const {
  drawInteriorWithFrame(p, frame, inView);
}

void Cell::drawInteriorWithFrame(Painter& p, Rect frame, const View*) const {
  bool grey = p.greyed();
  if (!enabled_) p.setGreyed(true);
  Rect text = frame;
  if (gfx::Image* img = image()) {
    // The image is at most 16 units square. In a frame 20 high it sits 2 below the top, and the
    // text moves right by 21 and narrows by as much.
    double side = std::min(frame.height, 16.0);
    p.drawImage(*img, {frame.x + 2, frame.y + (frame.height - side) / 2, side, side},
                p.greyed() ? 0.5 : 1);
    text.x += side + 5;
    text.width -= side + 5;
  }
  Color ink = highlighted_ ? Color{1, 1, 1, 1} : colors::text;
  p.drawText(stringValue()->utf8(), {text.x + 2, text.y, text.width - 4, text.height}, font_,
             p.ink(ink), alignment_);
  p.setGreyed(grey);
}

// Assigns fields directly, so overridden setters such as setState() do not run on the copy.
// controlView_ is left out: the copy belongs to no control until one adopts it.
void Cell::copyInto(Cell& c) const {
  c.title_ = title_;
  c.value_ = value_;
  c.image_ = image_;
  c.represented_ = represented_;
  c.enabled_ = enabled_;
  c.highlighted_ = highlighted_;
  c.state_ = state_;
  c.tag_ = tag_;
  c.font_ = font_;
  c.alignment_ = alignment_;
  c.size_ = size_;
  c.target_ = target_;
  c.action_ = action_;
  c.setIdentifier(identifier());
}

cf::Ref<Cell> Cell::copyCell() const {
  auto c = cf::make<Cell>();
  copyInto(*c);
  return c;
}

Control::Control() = default;
Control::Control(Rect frame) : View(frame) {}
Control::~Control() {
  // The cell may outlive the control if something else holds it, and would then point at a
  // destroyed view.
  if (cell_) cell_->setControlView(nullptr);
}

// Const because plain getters reach it through cell(), hence the mutable cell_ and the const_cast
// for the back pointer.
void Control::ensureCell() const {
  if (cell_) return;
  cell_ = makeCell();
  cell_->setControlView(const_cast<Control*>(this));
}

cf::Ref<Cell> Control::makeCell() const { return cf::make<Cell>(); }

void Control::setCell(Cell* c) {
  // Detaching comes before attaching so that reinstalling the current cell leaves its back pointer
  // set. After a null cell, the next cell() call makes a fresh default one.
  if (cell_) cell_->setControlView(nullptr);
  cell_ = cf::Ref<Cell>(c);
  if (cell_) cell_->setControlView(this);
  setNeedsDisplay();
}

bool Control::sendAction(std::string_view action, Responder* target) {
  return Application::shared().sendAction(action, target, this);
}

void Control::postDisabledChoice(cf::Dictionary* userInfo) {
  NotificationCenter::defaultCenter().postNotificationName(kControlDisabledChoiceNotification, this, userInfo);
}

bool Control::isEnabled() const { return cell()->isEnabled(); }
// The flag is kept in both the cell and the view; isEnabled() reads the cell's, so both must
// change together.
void Control::setEnabled(bool e) {
  cell()->setEnabled(e);
  View::setEnabled(e);
}
// The tag lives in the cell, so setCell() swaps it along with value, font and enabled state, while
// the control's own target and action stay.
int64_t Control::tag() const { return cell()->tag(); }
void Control::setTag(int64_t t) { cell()->setTag(t); }

cf::Ref<cf::String> Control::stringValue() const { return cell()->stringValue(); }
void Control::setStringValue(const cf::String* s) {
  cell()->setStringValue(s);
  setNeedsDisplay();
}
cf::Object* Control::objectValue() const { return cell()->objectValue(); }
void Control::setObjectValue(cf::Object* v) {
  cell()->setObjectValue(v);
  setNeedsDisplay();
}
int64_t Control::integerValue() const { return cell()->integerValue(); }
void Control::setIntegerValue(int64_t v) {
  cell()->setIntegerValue(v);
  setNeedsDisplay();
}
double Control::doubleValue() const { return cell()->doubleValue(); }
void Control::setDoubleValue(double v) {
  cell()->setDoubleValue(v);
  setNeedsDisplay();
}

const Font& Control::font() const { return cell()->font(); }
void Control::setFont(Font f) { cell()->setFont(std::move(f)); }
TextAlignment Control::alignment() const { return cell()->alignment(); }
void Control::setAlignment(TextAlignment a) { cell()->setAlignment(a); }
ControlSize Control::controlSize() const { return cell()->controlSize(); }
void Control::setControlSize(ControlSize s) { cell()->setControlSize(s); }

// The call is virtual, so a ButtonCell draws its own look, while a plain cell passes on to
// drawInteriorWithFrame().
void Control::draw(Painter& p) const { cell()->drawWithFrame(p, bounds(), this); }

}  // namespace ui
