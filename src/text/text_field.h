// The dialog's edit fields: text fields that refuse characters outside their rule as they are
// typed, keep page-number and decimal input well formed, and put back the last accepted text (or
// cut over-long input to fit) whenever a change breaks the rule.
//
// A field tells its owner about editing by sending it these actions with the field as argument,
// each only when the owner answers it:
//   "callTextDidChange:"         after every change of the text (once the check has run)
//   "callMouseDown:"             before the field handles a click
//   "callBecomeFirstResponder:"  before the field takes the keyboard focus
//   "callBecomeKeyView:"         (secure fields) when asked whether it may take the focus
// Nothing is shown to the user: a refused keystroke simply does not happen.
#pragma once

#include <memory>
#include <set>

#include "cf/string.h"
#include "text/text_info.h"
#include "ui/notification_center.h"  // text_field.h uses its Notification
#include "ui/text_field.h"

namespace rt {
class Registry;
}

namespace zt {

// Characters refused at typing time: the listed ones, or (inverted) all but the listed ones.
struct TextCharSet {
  std::set<UTF32Char> chars;
  bool inverted = false;
  bool refuses(UTF32Char c) const { return chars.contains(c) != inverted; }
};

class ZTTextField : public ui::TextField {
 public:
  static constexpr const char* kPlainClassName = "ZTTextField";
  ZTTextField();
  explicit ZTTextField(ui::Rect frame);
  const char* className() const override;

  // Neither is owned: the owner and the rule outlive the field (the control table's rule).
  void setCallbackObject(ui::Responder* owner, const TextInfo* info);
  // The refused set becomes exactly the string's characters.
  void setInvalidCharsInString(const cf::String* chars);
  // Every character not in the string is refused.
  void setValidCharsInString(const cf::String* chars);

  bool textShouldBeginEditing(ui::FieldEditor* editor) override;
  bool textViewShouldChangeTextInRange(ui::FieldEditor* editor, cf::Range range,
                                       const cf::String* replacement) override;
  void textDidChange(ui::Notification* n) override;
  bool textShouldEndEditing(ui::FieldEditor* editor) override;
  void textDidBeginEditing(ui::Notification* n) override;
  void mouseDown(const ui::Event& e) override;
  bool becomeFirstResponder() override;
  // A text that breaks the rule is not shown: the last accepted text is.
  void setStringValue(const cf::String* text) override;

  // True for a missing rule or text and for an empty text; false when a character is refused,
  // or (with *tooLong set) when the text is longer than the rule's maximum.
  static bool mCheckStringValue(const cf::String* text, const TextInfo* info, bool* tooLong);
  // Keeps the field's text within its rule after a change: an accepted text becomes the last
  // accepted one; a rejected one is replaced by the last accepted text, or, when it is only too
  // long and the edit is known, by the last accepted text with as much of the edit as fits.
  // replacement and range may be null (then a rejected text always falls back).
  static void CheckString(ui::TextField* field, const TextInfo* info, ui::FieldEditor* editor,
                          cf::Ref<cf::String>* lastAccepted, const cf::String* replacement, cf::Range* range);

  // Fields in the order of the published record.
  ui::Responder* mObject = nullptr;         // not owned
  ui::FieldEditor* mTextObject = nullptr;   // not owned; the editor while editing
  const TextInfo* mTextInfo = nullptr;      // not owned
  cf::Ref<cf::String> mStringBuf;           // the last accepted text
  std::unique_ptr<TextCharSet> mInvalidChars;
  cf::Ref<cf::String> mReplacementString;   // the last edit
  cf::Range mAffectedCharRange{};
};

class ZTSecureTextField : public ui::SecureTextField {
 public:
  static constexpr const char* kPlainClassName = "ZTSecureTextField";
  ZTSecureTextField();
  explicit ZTSecureTextField(ui::Rect frame);
  const char* className() const override;

  void setCallbackObject(ui::Responder* owner, const TextInfo* info);
  void setInvalidCharsInString(const cf::String* chars);
  void setValidCharsInString(const cf::String* chars);

  bool textShouldBeginEditing(ui::FieldEditor* editor) override;
  // Applies the refused set only.
  bool textViewShouldChangeTextInRange(ui::FieldEditor* editor, cf::Range range,
                                       const cf::String* replacement) override;
  // A rejected text always falls back to the last accepted one; nothing is cut.
  void textDidChange(ui::Notification* n) override;
  void mouseDown(const ui::Event& e) override;
  bool becomeFirstResponder() override;
  bool canBecomeKeyView() const override;

  ui::Responder* mObject = nullptr;
  ui::FieldEditor* mTextObject = nullptr;
  const TextInfo* mTextInfo = nullptr;
  cf::Ref<cf::String> mStringBuf;
  std::unique_ptr<TextCharSet> mInvalidChars;
};

namespace text {
// Registers ZTTextField and ZTSecureTextField under their framework class names, as
// subclasses of the toolkit's TextField and SecureTextField.
void registerClasses(rt::Registry& registry);
}  // namespace text

}  // namespace zt

// Gives a ZTTextField or ZTSecureTextField the valid characters of the rule's type; other views,
// and a null rule, are left alone.
void ZTTextFieldSetTextRule(ui::View* field, const TextInfo* info);

// A new text for showing a secret: null for null, "---" for an empty text, else one "*" per
// UTF-16 unit; the empty string when memory runs out.
cf::Ref<cf::String> ZTChangePasswordMaskString(const cf::String* text);
