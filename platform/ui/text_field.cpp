/*
 * Edits and draws single text values. A field that gains the focus borrows its window's field
 * editor, copies its value in, and reads its text from there until endSession writes it back to
 * the cell. Typing, cut and paste go through the editor, which asks permission, changes its text
 * and reports back; the field passes the report on to its own delegate and to the notification
 * center. Positions are UTF-16 units throughout, and caret moves keep surrogate pairs whole. The
 * cell draws the text, with caret or selection while an editor is attached.
 */
#include "ui/text_field.h"
#include "ui/keep_alive.h"

#include <cmath>

#include "ui/application.h"
#include "ui/pasteboard.h"
#include "ui/render.h"
#include "ui/window.h"

namespace ui {

bool TextViewDelegate::textShouldBeginEditing(FieldEditor*) { return true; }
void TextViewDelegate::textDidBeginEditing(Notification*) {}
bool TextViewDelegate::textViewShouldChangeTextInRange(FieldEditor*, cf::Range, const cf::String*) { return true; }
void TextViewDelegate::textDidChange(Notification*) {}
bool TextViewDelegate::textShouldEndEditing(FieldEditor*) { return true; }
void TextViewDelegate::textDidEndEditing(Notification*) {}

bool TextFieldDelegate::controlTextShouldBeginEditing(Control*, FieldEditor*) { return true; }
bool TextFieldDelegate::controlTextShouldEndEditing(Control*, FieldEditor*) { return true; }
void TextFieldDelegate::controlTextDidBeginEditing(Notification*) {}
void TextFieldDelegate::controlTextDidChange(Notification*) {}
void TextFieldDelegate::controlTextDidEndEditing(Notification*) {}

// ---- field editor

FieldEditor::FieldEditor() : text_(cf::MutableString::create()) {}
FieldEditor::~FieldEditor() = default;

// Answers a new string, so a caller's copy does not change with later edits.
cf::Ref<cf::String> FieldEditor::string() const { return cf::String::create(text_->utf8()); }

// Replaces the whole text without asking or telling the delegate; null empties it. The caret goes
// to the end.
void FieldEditor::setString(const cf::String* s) {
  text_->setString(s ? s->utf8() : std::string_view());
  selection_ = {text_->length(), 0};
  anchor_ = selection_.location;
}

void FieldEditor::setSelectedRange(cf::Range r) {
  int64_t n = text_->length();
  // The location is clamped first, as the room for the length depends on it: in a text of 5, {3,
  // 10} becomes {3, 2}.
  r.location = std::clamp<int64_t>(r.location, 0, n);
  r.length = std::clamp<int64_t>(r.length, 0, n - r.location);
  selection_ = r;
  anchor_ = r.location;
}

static bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Moves the caret or, when extending, the end of the selection away from the anchor. With the
// anchor at 5, extending to 2 selects {2, 3}, and the anchor stays at 5 for the next move.
void FieldEditor::moveCaretTo(int64_t position, bool extend) {
  int64_t n = text_->length();
  position = std::clamp<int64_t>(position, 0, n);
  // A position between the halves of a surrogate pair moves back to the start of the pair.
  if (position > 0 && position < n && isLowSurrogate(text_->characterAt(position))) --position;
  if (!extend) {
    selection_ = {position, 0};
    anchor_ = position;
    return;
  }
  int64_t a = std::clamp<int64_t>(anchor_, 0, n);
  selection_ = {std::min(a, position), std::abs(position - a)};
}

// Where the moving end goes for one step left. With the anchor at 2 and {2, 3} selected, that end
// is 5 and the answer 4, or 3 if units 3 and 4 are a pair.
int64_t FieldEditor::positionBefore() const {
  // The moving end of the selection: the one away from the anchor.
  int64_t p = selection_.location == anchor_ ? selection_.location + selection_.length : selection_.location;
  if (p <= 0) return 0;
  return p >= 2 && isLowSurrogate(text_->characterAt(p - 1)) ? p - 2 : p - 1;
}

int64_t FieldEditor::positionAfter() const {
  int64_t p = selection_.location == anchor_ ? selection_.location + selection_.length : selection_.location;
  int64_t n = text_->length();
  if (p >= n) return n;
  // A low surrogate in second place means that the character takes two units.
  return p + 1 < n && isLowSurrogate(text_->characterAt(p + 1)) ? p + 2 : p + 1;
}

// The run of word characters around a position; any other character is a range of its own. In "ab
// cd", position 5 is clamped to 4 and gives {3, 2}. Units from 0x80 up count as word characters,
// so accented letters and both halves of a surrogate pair stay in the word.
cf::Range FieldEditor::wordAt(int64_t position) const {
  int64_t n = text_->length();
  if (n == 0) return {0, 0};
  position = std::clamp<int64_t>(position, 0, n - 1);
  auto word = [&](int64_t i) {
    char16_t c = text_->characterAt(i);
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
  };
  if (!word(position)) return {position, 1};
  int64_t a = position, b = position + 1;
  while (a > 0 && word(a - 1)) --a;
  while (b < n && word(b)) ++b;
  return {a, b - a};
}

// Gate for user changes. The field's own state is checked first, then beginUserEdit, which on the
// first change of a session asks whether editing may begin, and last the delegate about this
// change. A refusal at any stage means that the caller must leave the text alone.
bool FieldEditor::shouldChangeTextInRange(cf::Range range, const cf::String* replacement) {
  if (auto* f = as<TextField>(client_)) {
    if (!f->isEditable() || !f->isEnabled()) return false;
    if (!f->beginUserEdit()) return false;
  }
  return delegate_ ? delegate_->textViewShouldChangeTextInRange(this, range, replacement) : true;
}

void FieldEditor::didChangeText() {
  auto n = Notification::create(kTextDidChangeNotification, this);
  if (delegate_) delegate_->textDidChange(n.get());
  NotificationCenter::defaultCenter().postNotification(n.get());
}

// Changes the text without asking or notifying; insertText and deleteBackward do that around it.
// The caret lands after the new text: putting 3 units in place of {1, 2} leaves it at 4.
void FieldEditor::replaceCharactersInRange(cf::Range range, const cf::String* text) {
  int64_t n = text_->length();
  range.location = std::clamp<int64_t>(range.location, 0, n);
  range.length = std::clamp<int64_t>(range.length, 0, n - range.location);
  std::string_view t = text ? std::string_view(text->utf8()) : std::string_view();
  text_->replace(range, t);
  selection_ = {range.location + (text ? text->length() : 0), 0};
  anchor_ = selection_.location;
}

bool FieldEditor::insertText(const cf::String* text) {
  // The delegate runs before the text is used, and could release the caller's string.
  cf::Ref<cf::String> keep(const_cast<cf::String*>(text));
  cf::Range r = rangeForUserTextChange();
  if (!shouldChangeTextInRange(r, text)) return false;
  replaceCharactersInRange(r, text);
  if (client_) client_->setNeedsDisplay();
  didChangeText();
  return true;
}

// Deletes the selection, or the character before the caret. With the caret at 4 after a surrogate
// pair the range is {2, 2}. At the start of the text it answers false without asking the delegate.
bool FieldEditor::deleteBackward() {
  cf::Range r = selection_;
  if (r.length == 0) {
    if (r.location == 0) return false;
    // A surrogate pair goes as one character.
    int64_t len = 1;
    char16_t c = text_->characterAt(r.location - 1);
    if (c >= 0xDC00 && c <= 0xDFFF && r.location >= 2) len = 2;
    r = {r.location - len, len};
  }
  auto empty = cf::str("");
  if (!shouldChangeTextInRange(r, empty.get())) return false;
  replaceCharactersInRange(r, empty.get());
  didChangeText();
  return true;
}

// ---- cell

TextFieldCell::TextFieldCell() = default;

void TextFieldCell::drawWithFrame(Painter& p, Rect f, const View* inView) const {
  bool grey = p.greyed();
  // Grey is switched on but not off here, so that an enabled cell inside a greyed drawing stays
  // grey.
  if (!isEnabled()) p.setGreyed(true);
  const bool framed = bezeled_ || bordered_;
  if (framed && p.greyed())
    p.fillRect(f, colors::disabledTextBackground);
  else if (framed || drawsBackground_)
    p.fillRect(f, drawsBackground_ ? background_ : colors::textBackground);
  auto* tf = as<TextField>(inView);
  if (framed) {
    bool editing = tf && tf->isEditing() && !p.greyed();
    p.strokeRect({f.x + 0.5, f.y + 0.5, f.width - 1, f.height - 1},
                 editing ? colors::selection : p.greyed() ? colors::disabledBorder : Color{0.55, 0.55, 0.55, 1},
                 editing ? 2 : 1);
  }
  // Restored before the interior is drawn, because that method saves and sets the grey state for
  // itself.
  p.setGreyed(grey);
  drawInteriorWithFrame(p, f, inView);
}

void TextFieldCell::drawInteriorWithFrame(Painter& p, Rect f, const View* inView) const {
  bool grey = p.greyed();
  if (!isEnabled()) p.setGreyed(true);
  auto* tf = as<TextField>(inView);
  // During editing the live text is in the field's editor, so the field is asked. Drawn in another
  // kind of view, such as a table, the cell uses its own value.
  cf::Ref<cf::String> s = tf ? tf->stringValue() : stringValue();
  std::string text = s->utf8();
  if (secure_) {
    text.clear();
    // One bullet per UTF-16 unit, so that the editor's positions also count bullets; a surrogate
    // pair shows as two.
    for (int64_t i = 0, n = s->length(); i < n; ++i) text += "\u2022";
  }
  Rect r{f.x + 3, f.y, f.width - 6, f.height};
  // The editing field shows its selection, or a caret where typing goes.
  bool leftAligned = alignment() == TextAlignment::Left || alignment() == TextAlignment::Natural;
  // Caret and selection are measured from the left edge of the text, which fits left-aligned text
  // alone.
  if (FieldEditor* e = tf ? tf->currentEditor() : nullptr; e && isEnabled() && leftAligned) {
    cf::Range sel = e->selectedRange();
    auto widthTo = [&](int64_t n) {
      std::string head = secure_ ? std::string() : s->substring({0, n})->utf8();
      if (secure_)
        for (int64_t i = 0; i < n; ++i) head += "\u2022";
      // Text wider than the field would put the caret outside it, so the offset stops at the right
      // edge.
      return std::min(p.textWidth(head, font()), r.width);
    };
    double x0 = r.x + widthTo(sel.location), x1 = r.x + widthTo(sel.location + sel.length);
    // Centres a bar 4 taller than the font size, at least 2 from the edges: a height of 22 and a
    // size of 13 give 2.5.
    double inset = std::max(2.0, (f.height - font().size - 4) / 2);
    if (sel.length > 0)
      p.fillRect({x0, f.y + inset, x1 - x0, f.height - 2 * inset}, {0.7, 0.82, 1, 1});
    else
      p.line({x0 + 0.5, f.y + inset}, {x0 + 0.5, f.y + f.height - inset}, colors::text);
  }
  // The editor shows one line, where its caret and selection are measured.
  const bool wrapped = wraps_ && !(tf && tf->currentEditor());
  auto draw = [&](const std::string& t, Color c) {
    if (wrapped) p.drawWrappedText(t, r, font(), c, alignment());
    else p.drawText(t, r, font(), c, alignment());
  };
  if (text.empty() && !placeholder_.empty())
    draw(placeholder_, colors::disabledText);
  else
    draw(text, isHighlighted() ? Color{1, 1, 1, 1} : p.ink(textColor_));
  p.setGreyed(grey);
}

// A property added to this class must be copied here too, or copies will have its default.
cf::Ref<Cell> TextFieldCell::copyCell() const {
  auto c = cf::make<TextFieldCell>();
  copyInto(*c);
  c->textColor_ = textColor_;
  c->background_ = background_;
  c->drawsBackground_ = drawsBackground_;
  c->bordered_ = bordered_;
  c->bezeled_ = bezeled_;
  c->editable_ = editable_;
  c->inputLocales_ = inputLocales_;
  c->selectable_ = selectable_;
  c->secure_ = secure_;
  c->wraps_ = wraps_;
  c->placeholder_ = placeholder_;
  return c;
}

// ---- field

void TextField::registerEditActions() {
  // These actions capture this and so depend on the field being alive. They work on the editor,
  // which is set during an editing session and null otherwise.
  registerAction("selectAll:", [this](cf::Object*) {
    if (editor_) editor_->selectAll();
    setNeedsDisplay();
  });
  // A secure field never gives its text away.
  registerAction("copy:", [this](cf::Object*) {
    if (!editor_ || textFieldCell()->isSecure() || editor_->selectedRange().length == 0) return;
    Pasteboard::general().setString(editor_->string()->substring(editor_->selectedRange())->utf8());
  });
  registerAction("cut:", [this](cf::Object*) {
    if (!editor_ || textFieldCell()->isSecure() || editor_->selectedRange().length == 0) return;
    // The insertion below calls delegates and observers, which may release the field.
    auto keep = detail::hold(this);
    Pasteboard::general().setString(editor_->string()->substring(editor_->selectedRange())->utf8());
    editor_->insertText(cf::str("").get());
  });
  // The whole text at once, as the script's paste: the text rules see it in one piece.
  registerAction("paste:", [this](cf::Object*) {
    if (!editor_ || Pasteboard::general().string().empty()) return;
    auto keep = detail::hold(this);
    editor_->insertText(cf::str(Pasteboard::general().string()).get());
  });
}

// A new field is an editable, bordered box with a background; labels turn these off.
TextField::TextField() {
  registerEditActions();
  setEditable(true);
  setBordered(true);
  setDrawsBackground(true);
}
TextField::TextField(Rect frame, bool editable) : Control(frame) {
  registerEditActions();
  setEditable(editable);
  setBezeled(editable);
  setDrawsBackground(editable);
}
TextField::~TextField() {
  // The editor can outlive the field, and its bare pointers would then dangle. The test leaves an
  // editor alone that now serves another field.
  if (editor_ && editor_->client_ == this) {
    editor_->client_ = nullptr;
    editor_->delegate_ = nullptr;
  }
}

cf::Ref<Cell> TextField::makeCell() const {
  auto c = cf::make<TextFieldCell>();
  c->setStringValue(cf::str("").get());
  return c;
}
// The cast is unchecked, so the field's cell must be a TextFieldCell, as makeCell creates it.
TextFieldCell* TextField::textFieldCell() const { return static_cast<TextFieldCell*>(cell()); }

cf::Ref<cf::String> TextField::stringValue() const {
  return editor_ ? editor_->string() : Control::stringValue();
}

void TextField::setStringValue(const cf::String* s) {
  Control::setStringValue(s);
  // Without this, the running session would go on showing the old text and endSession would write
  // it back over the new value.
  if (editor_) editor_->setString(s);
}

Color TextField::textColor() const { return textFieldCell()->textColor(); }
void TextField::setTextColor(Color c) { textFieldCell()->setTextColor(c); setNeedsDisplay(); }
Color TextField::backgroundColor() const { return textFieldCell()->backgroundColor(); }
void TextField::setBackgroundColor(Color c) { textFieldCell()->setBackgroundColor(c); setNeedsDisplay(); }
bool TextField::drawsBackground() const { return textFieldCell()->drawsBackground(); }
void TextField::setDrawsBackground(bool d) { textFieldCell()->setDrawsBackground(d); }
bool TextField::isEditable() const { return textFieldCell()->isEditable(); }
void TextField::setEditable(bool e) { textFieldCell()->setEditable(e); }
bool TextField::isSelectable() const { return textFieldCell()->isSelectable(); }
void TextField::setSelectable(bool s) { textFieldCell()->setSelectable(s); }
bool TextField::isBordered() const { return textFieldCell()->isBordered(); }
void TextField::setBordered(bool b) { textFieldCell()->setBordered(b); }
bool TextField::isBezeled() const { return textFieldCell()->isBezeled(); }
void TextField::setBezeled(bool b) { textFieldCell()->setBezeled(b); }
const std::string& TextField::placeholderString() const { return textFieldCell()->placeholderString(); }
void TextField::setPlaceholderString(std::string p) { textFieldCell()->setPlaceholderString(std::move(p)); }
bool TextField::wraps() const { return textFieldCell()->wraps(); }

// Repeats the cell's choices as text: bullets for a secure field, the placeholder for an empty
// value, and one line while editing even if the field wraps. A width of 6 or less leaves no room
// inside the insets and gives no lines.
std::vector<std::string> TextField::displayedLines() const {
  cf::Ref<cf::String> value = stringValue();
  std::string text = value->utf8();
  if (textFieldCell()->isSecure()) {
    text.clear();
    for (int64_t i = 0, n = value->length(); i < n; ++i) text += "\u2022";
  }
  if (text.empty()) text = placeholderString();
  Rect f = bounds();
  Rect r{3, 0, f.width - 6, f.height};  // as the cell insets its text
  if (text.empty() || r.width <= 0) return {};
  if (wraps() && !isEditing()) return measureWrappedLinesIn(text, r, font());
  for (char& ch : text)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  // A 1 by 1 bitmap is enough, as the painter is needed just to measure and fit the text. If it
  // can't be created, the text is returned unfitted.
  auto ctx = gfx::BitmapContext::create(1, 1);
  return {ctx ? Painter(ctx->cairo()).fittedText(text, r.width, font()) : text};
}
void TextField::setWraps(bool w) { textFieldCell()->setWraps(w); setNeedsDisplay(); }

FieldEditor* TextField::currentEditor() const { return editor_; }

void TextField::selectText() {
  if (Window* w = window()) {
    if (w->firstResponder() != this) w->makeFirstResponder(this);
    // Taking the focus attaches the editor, and it can be refused, so the pointer is tested after
    // that step.
    if (editor_) editor_->selectAll();
  }
}

// Ends the session without asking the delegate or sending an end notice. The text typed so far is
// still kept, as endSession writes it to the cell.
void TextField::abortEditing() {
  if (!editor_) return;
  endSession();
  // Set directly, so that the resign step with its question to the delegate is not run.
  if (Window* w = window(); w && w->firstResponder() == this) w->firstResponder_ = nullptr;
}

bool TextField::acceptsFirstResponder() const {
  return isSelectable() && isEnabled() && !isHiddenOrHasHiddenAncestor();
}

// Starts a session: the window's editor gets this field as client and delegate, then the field's
// value, all selected. Fails without a window or when the field can't take the focus.
bool TextField::becomeFirstResponder() {
  Window* w = window();
  if (!w || !acceptsFirstResponder()) return false;
  FieldEditor* e = w->fieldEditor();
  e->client_ = this;
  e->delegate_ = this;
  e->setString(Control::stringValue().get());
  e->selectAll();
  editor_ = e;
  // Focus alone does not begin an edit; the first change does, in beginUserEdit.
  editBegun_ = false;
  setNeedsDisplay();
  return true;
}

bool TextField::resignFirstResponder() {
  if (!editor_) return true;
  // The delegate is asked only if the user changed something. A refusal keeps the session and the
  // focus.
  if (editBegun_ && !textShouldEndEditing(editor_)) return false;
  // Flag and editor are saved because endSession resets both, and the notice below needs them.
  bool begun = editBegun_;
  FieldEditor* e = editor_;
  auto keep = detail::hold(e);
  // The value is written back before the end notice, so listeners already read the final text from
  // the field.
  endSession();
  if (begun) {
    auto n = Notification::create(kTextDidEndEditingNotification, e);
    textDidEndEditing(n.get());
  }
  return true;
}

// Runs the begin question and notice once per session. After a refusal the flag stays false, so
// the next attempted change asks again.
bool TextField::beginUserEdit() {
  if (editBegun_) return true;
  if (!textShouldBeginEditing(editor_)) return false;
  // Set before the notice, so that a change made by a listener does not begin the edit a second
  // time.
  editBegun_ = true;
  auto n = Notification::create(kTextDidBeginEditingNotification, editor_);
  textDidBeginEditing(n.get());
  return true;
}

void TextField::endSession() {
  FieldEditor* e = editor_;
  if (!e) return;
  // The base setter stores into the cell alone; the field's own setter would also write to the
  // editor that is being given up.
  Control::setStringValue(e->string().get());
  e->client_ = nullptr;
  e->delegate_ = nullptr;
  editor_ = nullptr;
  editBegun_ = false;
  setNeedsDisplay();
}

void TextField::viewDidMoveToWindow() {
  // The editor belongs to the window that lent it, so a session can't follow the field to another
  // window.
  if (editor_ && (!window() || window()->fieldEditor_.get() != editor_)) endSession();
}

// Finds the character boundary nearest to the point. With boundaries at 0, 8 and 16, a click 14
// from the field's left edge gives x = 11, and 8 is closest: index 1. On a tie the earlier
// boundary wins.
int64_t TextField::characterIndexAt(Point windowPoint) const {
  cf::Ref<cf::String> s = stringValue();
  const bool secure = textFieldCell()->isSecure();
  // The text starts 3 points in, as the cell draws it.
  double x = convertPointFromWindow(windowPoint).x - 3;
  int64_t n = s->length(), best = 0;
  double bestDistance = std::abs(x);
  std::string head;
  for (int64_t i = 1; i <= n; ++i) {
    // Skips the boundary inside a surrogate pair, so the caret can't be placed there.
    if (i < n && isLowSurrogate(s->characterAt(i))) continue;
    // The whole head is measured each time, since the widths of single characters need not add up
    // to the width of the text.
    head = secure ? std::string() : s->substring({0, i})->utf8();
    if (secure)
      for (int64_t k = 0; k < i; ++k) head += "\u2022";
    double d = std::abs(measureText(head, font()) - x);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void TextField::mouseDown(const Event& e) {
  if (!editor_) return;
  int64_t i = characterIndexAt(e.location);
  if (e.clickCount >= 3) {
    editor_->selectAll();
  } else if (e.clickCount == 2) {
    editor_->setSelectedRange(editor_->wordAt(i));
  } else {
    // A plain click also sets the anchor from which mouseDragged extends; with Shift the old
    // anchor stays.
    editor_->moveCaretTo(i, (e.modifierFlags & kShiftKeyMask) != 0);
  }
  setNeedsDisplay();
}

void TextField::mouseDragged(const Event& e) {
  if (!editor_) return;
  editor_->moveCaretTo(characterIndexAt(e.location), true);
  setNeedsDisplay();
}

// The sender is the field, and the editor travels in the info dictionary under "FieldEditor" when
// there is one.
static cf::Ref<Notification> controlNotice(const char* name, TextField* f, FieldEditor* e) {
  auto info = cf::MutableDictionary::create();
  if (e) info->set("FieldEditor", static_cast<cf::Object*>(e));
  return Notification::create(name, f, info.get());
}

bool TextField::textShouldBeginEditing(FieldEditor* editor) {
  return delegate_ ? delegate_->controlTextShouldBeginEditing(this, editor) : true;
}

void TextField::textDidBeginEditing(Notification*) {
  auto n = controlNotice(kControlTextDidBeginEditingNotification, this, editor_);
  if (delegate_) delegate_->controlTextDidBeginEditing(n.get());
  NotificationCenter::defaultCenter().postNotification(n.get());
}

// The field has no objection of its own; shouldChangeTextInRange has already checked its editable
// and enabled state.
bool TextField::textViewShouldChangeTextInRange(FieldEditor*, cf::Range, const cf::String*) { return true; }

// Turns the editor's report into the field's own notice: the delegate hears it first, then the
// observers.
void TextField::textDidChange(Notification*) {
  auto n = controlNotice(kControlTextDidChangeNotification, this, editor_);
  if (delegate_) delegate_->controlTextDidChange(n.get());
  NotificationCenter::defaultCenter().postNotification(n.get());
}

bool TextField::textShouldEndEditing(FieldEditor* editor) {
  return delegate_ ? delegate_->controlTextShouldEndEditing(this, editor) : true;
}

void TextField::textDidEndEditing(Notification* in) {
  // The session is over by now and editor_ is null, so the editor is taken from the incoming
  // notice.
  auto n = controlNotice(kControlTextDidEndEditingNotification, this,
                         in ? as<FieldEditor>(in->object()) : nullptr);
  if (delegate_) delegate_->controlTextDidEndEditing(n.get());
  NotificationCenter::defaultCenter().postNotification(n.get());
}

// The flag on the cell is what turns text into bullets and blocks copy and cut.
SecureTextField::SecureTextField() { textFieldCell()->setSecure(true); }
SecureTextField::SecureTextField(Rect frame) : TextField(frame, true) { textFieldCell()->setSecure(true); }

}  // namespace ui

namespace ui {

// Handles editing keys while a session runs. Input of several units, such as a surrogate pair,
// skips the switch and is inserted whole.
void TextField::keyDown(const Event& e) {
  if (!editor_) {
    Control::keyDown(e);
    return;
  }
  if (e.characters.size() == 1) {
    char16_t k = e.characters[0];
    bool extend = (e.modifierFlags & kShiftKeyMask) != 0;
    FieldEditor* ed = editor_;
    switch (k) {
      case keys::Backspace:
        ed->deleteBackward();
        return;
      case keys::DeleteForward:
        // With a bare caret the next character is selected first, so that the deletion is one
        // range change; at the end of the text nothing happens.
        if (ed->selectedRange().length == 0) {
          int64_t after = ed->positionAfter();
          if (after == ed->selectedRange().location) return;
          ed->setSelectedRange({ed->selectedRange().location, after - ed->selectedRange().location});
        }
        ed->insertText(cf::str("").get());
        return;
      case keys::LeftArrow:
      case keys::RightArrow: {
        cf::Range r = ed->selectedRange();
        // Without Shift an arrow collapses a selection to its edge: from {2, 3}, left goes to 2
        // and right to 5.
        if (!extend && r.length > 0)
          ed->moveCaretTo(k == keys::LeftArrow ? r.location : r.location + r.length, false);
        else
          ed->moveCaretTo(k == keys::LeftArrow ? ed->positionBefore() : ed->positionAfter(), extend);
        setNeedsDisplay();
        return;
      }
      // The editor works on one line, so up and down act as Home and End.
      case keys::UpArrow:
      case keys::Home:
        ed->moveCaretTo(0, extend);
        setNeedsDisplay();
        return;
      case keys::DownArrow:
      case keys::End:
        ed->moveCaretTo(ed->string()->length(), extend);
        setNeedsDisplay();
        return;
      default:
        // Function keys and control characters are no text.
        if (k < 0x20 || (k >= 0xF700 && k <= 0xF8FF)) return;
    }
  }
  auto s = cf::String::createUTF16(e.characters);
  editor_->insertText(s.get());
}

}  // namespace ui
