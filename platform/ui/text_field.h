// Text fields and the field editor.
//
// Editing a field works as on the platform: the window's one field editor takes over the text
// while the field is first responder, with the field as the editor's delegate. Every user edit
// goes through the editor: it asks its delegate textViewShouldChangeTextInRange(editor, range,
// replacement) first (refusing leaves the text alone), replaces the range, then tells the
// delegate textDidChange. Editing begins with textShouldBeginEditing and ends with
// textShouldEndEditing (refusing keeps the field editing). The field forwards these to its own
// delegate in the control form (controlTextDidChange ...). Subclasses that filter typing
// override the TextViewDelegate functions; ranges are in UTF-16 code units.
#pragma once

#include <string>
#include <vector>

#include "ui/control.h"

namespace ui {

class FieldEditor;

// The one identifier that stands for every input source of a Roman script.
inline constexpr const char* kAllRomanInputSources = "AllRomanInputSources";

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textShouldBeginEditing(FieldEditor* editor);
  virtual void textDidBeginEditing(Notification* n);
  // replacement is null for a change of attributes only; the platform never sends that here.
  virtual bool textViewShouldChangeTextInRange(FieldEditor* editor, cf::Range range,
                                               const cf::String* replacement);
  virtual void textDidChange(Notification* n);
  virtual bool textShouldEndEditing(FieldEditor* editor);
  virtual void textDidEndEditing(Notification* n);
};

// Notification names the field and editor post; the object is the field (the editor for the
// Text... ones); userInfo has "FieldEditor" for the control ones.
inline constexpr const char* kControlTextDidBeginEditingNotification = "ControlTextDidBeginEditingNotification";
inline constexpr const char* kControlTextDidChangeNotification = "ControlTextDidChangeNotification";
inline constexpr const char* kControlTextDidEndEditingNotification = "ControlTextDidEndEditingNotification";
inline constexpr const char* kTextDidBeginEditingNotification = "TextDidBeginEditingNotification";
inline constexpr const char* kTextDidChangeNotification = "TextDidChangeNotification";
inline constexpr const char* kTextDidEndEditingNotification = "TextDidEndEditingNotification";

class FieldEditor : public Responder {
 public:
  static constexpr const char* kClassName = "FieldEditor";
  FieldEditor();
  ~FieldEditor() override;
  const char* className() const override { return kClassName; }

  cf::Ref<cf::String> string() const;
  // Replaces all text without asking the delegate (programmatic); the selection moves to the end.
  void setString(const cf::String* s);
  cf::Range selectedRange() const { return selection_; }
  // Clamped to the text.
  void setSelectedRange(cf::Range r);
  // The range a typed text would replace: the selection.
  cf::Range rangeForUserTextChange() const { return selection_; }
  TextViewDelegate* delegate() const { return delegate_; }
  void setDelegate(TextViewDelegate* d) { delegate_ = d; }
  // The field being edited (borrowed), or null.
  Control* client() const { return client_; }

  // User edits, through the delegate as described above. insertText replaces the selection
  // (typing one key, or pasting the whole text); each answers whether the edit happened.
  bool insertText(const cf::String* text);
  bool deleteBackward();
  bool shouldChangeTextInRange(cf::Range range, const cf::String* replacement);
  void didChangeText();
  // Programmatic replacement (no delegate calls), keeping the selection sensible.
  void replaceCharactersInRange(cf::Range range, const cf::String* text);
  void selectAll() { setSelectedRange({0, string()->length()}); }
  // The caret to a position (clamped, never inside a surrogate pair); with extend the selection
  // runs from where it was anchored to there.
  void moveCaretTo(int64_t position, bool extend);
  // The position one character before or after the caret (or the selection's edge).
  int64_t positionBefore() const;
  int64_t positionAfter() const;
  // The word around a position (letters and digits, or a single other character).
  cf::Range wordAt(int64_t position) const;

 private:
  friend class TextField;
  cf::Ref<cf::MutableString> text_;
  cf::Range selection_{};
  int64_t anchor_ = 0;
  TextViewDelegate* delegate_ = nullptr;
  Control* client_ = nullptr;
};

class TextField;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool controlTextShouldBeginEditing(Control* control, FieldEditor* editor);
  virtual bool controlTextShouldEndEditing(Control* control, FieldEditor* editor);
  virtual void controlTextDidBeginEditing(Notification* n);
  virtual void controlTextDidChange(Notification* n);
  virtual void controlTextDidEndEditing(Notification* n);
};

class TextFieldCell : public Cell {
 public:
  static constexpr const char* kClassName = "TextFieldCell";
  TextFieldCell();
  const char* className() const override { return kClassName; }

  Color textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  Color backgroundColor() const { return background_; }
  void setBackgroundColor(Color c) { background_ = c; }
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool d) { drawsBackground_ = d; }
  bool isBordered() const { return bordered_; }
  void setBordered(bool b) { bordered_ = b; }
  bool isBezeled() const { return bezeled_; }
  void setBezeled(bool b) { bezeled_ = b; }
  bool isEditable() const { return editable_; }
  void setEditable(bool e) { editable_ = e; }
  bool isSelectable() const { return selectable_ || editable_; }
  void setSelectable(bool s) { selectable_ = s; }
  bool isSecure() const { return secure_; }
  void setSecure(bool s) { secure_ = s; }
  const std::string& placeholderString() const { return placeholder_; }
  void setPlaceholderString(std::string p) { placeholder_ = std::move(p); }
  // Whether text not being edited breaks into lines at the frame's width (see
  // Painter::wrappedLines) rather than showing one line cut with "…".
  bool wraps() const { return wraps_; }
  void setWraps(bool w) { wraps_ = w; }
  // Input sources the user may type with while editing (locale identifiers, or
  // kAllRomanInputSources); empty: any.
  const std::vector<std::string>& allowedInputSourceLocales() const { return inputLocales_; }
  void setAllowedInputSourceLocales(std::vector<std::string> locales) { inputLocales_ = std::move(locales); }

  void drawInteriorWithFrame(Painter& p, Rect frame, const View* inView) const override;
  void drawWithFrame(Painter& p, Rect frame, const View* inView) const override;
  cf::Ref<Cell> copyCell() const override;

 private:
  Color textColor_ = colors::text;
  Color background_ = colors::textBackground;
  bool drawsBackground_ = false;
  bool bordered_ = false;
  bool bezeled_ = false;
  bool editable_ = false;
  bool selectable_ = false;
  bool secure_ = false;
  bool wraps_ = false;
  std::string placeholder_;
  std::vector<std::string> inputLocales_;
};

// An editable field, or a label when neither editable nor selectable. A default-constructed
// field is editable, bordered and draws its background; TextField(frame, false) is a label.
class TextField : public Control, public TextViewDelegate {
 public:
  static constexpr const char* kClassName = "TextField";
  TextField();
  explicit TextField(Rect frame, bool editable = true);
  ~TextField() override;
  const char* className() const override { return kClassName; }

  TextFieldCell* textFieldCell() const;
  // While editing, the value is the editor's text; setting it replaces the editor's text too.
  cf::Ref<cf::String> stringValue() const override;
  void setStringValue(const cf::String* s) override;

  Color textColor() const;
  void setTextColor(Color c);
  Color backgroundColor() const;
  void setBackgroundColor(Color c);
  bool drawsBackground() const;
  void setDrawsBackground(bool d);
  bool isEditable() const;
  void setEditable(bool e);
  bool isSelectable() const;
  void setSelectable(bool s);
  bool isBordered() const;
  void setBordered(bool b);
  bool isBezeled() const;
  void setBezeled(bool b);
  const std::string& placeholderString() const;
  void setPlaceholderString(std::string p);
  bool wraps() const;
  void setWraps(bool w);
  // The lines of text the field shows when drawn now: one, cut with "…" if too long, or the
  // wrapped lines its height holds.
  std::vector<std::string> displayedLines() const;

  TextFieldDelegate* delegate() const { return delegate_; }
  void setDelegate(TextFieldDelegate* d) { delegate_ = d; }

  // The field editor while this field is being edited, else null.
  FieldEditor* currentEditor() const;
  bool isEditing() const { return currentEditor() != nullptr; }
  // Makes the field first responder of its window and selects all of its text.
  void selectText();
  // Puts the editor's text back and ends editing without asking textShouldEndEditing.
  void abortEditing();

  bool acceptsFirstResponder() const override;
  // Starts an editing session (asks textShouldBeginEditing when the first edit comes).
  bool becomeFirstResponder() override;
  // Ends it; false when textShouldEndEditing refuses.
  bool resignFirstResponder() override;
  // While editing, a click puts the caret under the pointer (Shift extends the selection, a
  // double click selects the word, a triple click all), a drag selects.
  void mouseDown(const Event& e) override;
  void mouseDragged(const Event& e) override;
  // Typing while editing: characters go to the field editor, Backspace and Delete delete, the
  // arrows, Home and End move the caret (Shift extends the selection); other function keys and
  // control characters are ignored.
  void keyDown(const Event& e) override;
  // The caret position nearest to a point in the window's content.
  int64_t characterIndexAt(Point windowPoint) const;

  // TextViewDelegate: the defaults forward to the field's delegate.
  bool textShouldBeginEditing(FieldEditor* editor) override;
  void textDidBeginEditing(Notification* n) override;
  bool textViewShouldChangeTextInRange(FieldEditor* editor, cf::Range range,
                                       const cf::String* replacement) override;
  void textDidChange(Notification* n) override;
  bool textShouldEndEditing(FieldEditor* editor) override;
  void textDidEndEditing(Notification* n) override;

 protected:
  cf::Ref<Cell> makeCell() const override;
  // A field leaving its window leaves that window's field editor too.
  void viewDidMoveToWindow() override;

 private:
  friend class FieldEditor;
  friend class Window;
  void registerEditActions();
  // Called by the editor before the first user edit of a session.
  bool beginUserEdit();
  // Copies the editor's text into the cell and detaches the editor.
  void endSession();

  TextFieldDelegate* delegate_ = nullptr;
  FieldEditor* editor_ = nullptr;  // the window's, while editing
  bool editBegun_ = false;
};

// Shows its text as bullets; the value is the real text.
class SecureTextField : public TextField {
 public:
  static constexpr const char* kClassName = "SecureTextField";
  SecureTextField();
  explicit SecureTextField(Rect frame);
  const char* className() const override { return kClassName; }

  // Whether the field may take part in keyboard navigation.
  bool canBecomeKeyView() const override { return !isHidden() && isEnabled(); }
};

}  // namespace ui
