/*
 * Edits pass through two gates. Before a change, textViewShouldChangeTextInRange records the edit
 * and may refuse it, from the refused set or, in the plain field, from the rule's type. After it,
 * textDidChange runs CheckString on the whole text, which either stores it in mStringBuf as the
 * last accepted text or puts an acceptable one back. The gates depend on state set earlier:
 * setCallbackObject supplies the rule, and textShouldBeginEditing the first text to fall back on.
 * The secure field shares CheckString but keeps no record of the edit. ZTTextFieldSetTextRule
 * turns a rule's type and lists into the refused set.
 */
#include "text/text_field.h"

#include <algorithm>
#include <new>
#include <string>

#include "runtime/class_registry.h"
#include "text/page_list.h"

namespace zt {

namespace {

std::u16string unitsOf(const cf::String* s) { return s ? s->utf16() : std::u16string(); }

// The characters of a text, a surrogate pair being one.
template <class F>
void forEachChar(const std::u16string& u, F f) {
  // Calls f with the character, the index of its first unit and the index behind its last; f
  // returns false to stop the walk.
  const auto n = static_cast<int64_t>(u.size());
  for (int64_t i = 0; i < n;) {
    int64_t next = i;
    UTF32Char c = UCFindComposedCharAtIndex(reinterpret_cast<const UniChar*>(u.data()), n, i, &next);
    if (!f(c, i, next)) return;
    // Moves on by at least one unit, so the loop ends even if the decoder reports no progress.
    i = next > i ? next : i + 1;
  }
}

// A null or empty string gives an empty set, which refuses nothing when not inverted and refuses
// every character when inverted.
std::unique_ptr<TextCharSet> charSetOf(const cf::String* chars, bool inverted) {
  auto set = std::make_unique<TextCharSet>();
  set->inverted = inverted;
  forEachChar(unitsOf(chars), [&](UTF32Char c, int64_t, int64_t) {
    set->chars.insert(c);
    return true;
  });
  return set;
}

// A missing set or a missing replacement (a plain deletion) refuses nothing. The walk stops at the
// first refused character, so one bad character in a paste refuses the whole paste.
bool refusesAny(const TextCharSet* set, const cf::String* replacement) {
  if (!set || !replacement) return false;
  bool refused = false;
  forEachChar(replacement->utf16(), [&](UTF32Char c, int64_t, int64_t) {
    refused = set->refuses(c);
    return !refused;
  });
  return refused;
}

void notifyOwner(ui::Responder* owner, const char* selector, cf::Object* sender) {
  if (owner && rt::respondsTo(owner, selector)) owner->performAction(selector, sender);
}

// Puts the text into the field (into its editor while it is edited) with the caret at `caret`.
void show(ui::TextField* field, ui::FieldEditor* editor, const cf::String* text, int64_t caret) {
  // The text goes in before the caret is set, because the caret is clamped to the new text's
  // length. Callers may pass a computed caret that lies outside it, even a negative one.
  if (editor) {
    editor->setString(text);
    editor->setSelectedRange({std::clamp<int64_t>(caret, 0, text->length()), 0});
    if (field) field->setNeedsDisplay();
  } else if (field) {
    // The toolkit's own setter: the text was checked already.
    field->ui::TextField::setStringValue(text);
  }
}

bool isPageNumType(int16_t type) {
  return type == kTextTypeChapter || type == kTextTypePageNum || type == kTextTypePageNum2;
}

// A maximum of zero or less means no limit. The unit of length depends on the rule's type, see
// MyGetCFStringTextLength.
bool tooLongFor(const cf::String* text, const TextInfo* info) {
  return info && info->maxLength > 0 && MyGetCFStringTextLength(text, info) > info->maxLength;
}

// The returned pointers stay valid after the call because they point into static strings. The
// string_view makes the comparison go by content, not by address.
const char* registeredName(const char* plain) {
  // One name per class, made once.
  static const std::string field = rt::frameworkClassName(ZTTextField::kPlainClassName);
  static const std::string secure = rt::frameworkClassName(ZTSecureTextField::kPlainClassName);
  return std::string_view(plain) == ZTTextField::kPlainClassName ? field.c_str() : secure.c_str();
}

}  // namespace

// ---- ZTTextField

ZTTextField::ZTTextField() = default;
ZTTextField::ZTTextField(ui::Rect frame) : ui::TextField(frame, true) {}

const char* ZTTextField::className() const { return registeredName(kPlainClassName); }

// With a null info the character and length checks accept everything, but a refused set given
// separately still applies.
void ZTTextField::setCallbackObject(ui::Responder* owner, const TextInfo* info) {
  mObject = owner;
  mTextInfo = info;
}

// This and setValidCharsInString fill the same member, so the later call replaces the earlier one;
// the two sets do not combine.
void ZTTextField::setInvalidCharsInString(const cf::String* chars) { mInvalidChars = charSetOf(chars, false); }
void ZTTextField::setValidCharsInString(const cf::String* chars) { mInvalidChars = charSetOf(chars, true); }

bool ZTTextField::textShouldBeginEditing(ui::FieldEditor* editor) {
  mTextObject = editor;
  // The text present when editing starts becomes the fallback without being checked, so it may
  // already break the rule. CheckString allows for that.
  mStringBuf = editor ? editor->string() : cf::str("");
  return true;
}

bool ZTTextField::textViewShouldChangeTextInRange(ui::FieldEditor* editor, cf::Range range,
                                                  const cf::String* replacement) {
  // The edit is recorded before any test, since CheckString needs it after the change to work out
  // how much of an over-long insertion fits. A null replacement stays null, which makes
  // CheckString fall back to the whole last text.
  mReplacementString = replacement ? cf::str(replacement->utf8()) : nullptr;
  mAffectedCharRange = range;
  // The refused set applies while this field is the editor's delegate, and it comes before the
  // rule, so it works for a field without one.
  if (editor && editor->delegate() == this && refusesAny(mInvalidChars.get(), replacement)) return false;
  if (!mTextInfo) return true;
  cf::Ref<cf::String> current = editor ? editor->string() : stringValue();

  if (isPageNumType(mTextInfo->textType)) {
    if (!replacement || replacement->empty()) return true;  // a deletion
    if (range.length > 0) return false;                      // typing over a selection
    std::u16string work = current->utf16();
    // The editor's location is clamped to the text, so the insert below cannot throw for a
    // position past the end.
    auto pos = std::clamp<int64_t>(range.location, 0, static_cast<int64_t>(work.size()));
    std::u16string typed = replacement->utf16();
    bool accepted = true;
    // Several characters (a paste) go in one by one, each where the previous one ended.
    forEachChar(typed, [&](UTF32Char c, int64_t from, int64_t to) {
      // Each character is judged against the text as it would stand by then. Pasting "1-3" at the
      // end of "5," asks about '1' at 2 in "5,", then '-' at 3 in "5,1", then '3' at 4 in "5,1-".
      // The first refusal refuses the whole paste.
      accepted = PageNumKeyFilterEx(c, mTextInfo, cf::String::createUTF16(work).get(), pos);
      if (accepted) {
        work.insert(static_cast<size_t>(pos), typed.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
        pos += to - from;
      }
      return accepted;
    });
    return accepted;
  }

  if (mTextInfo->textType == kTextTypeDigit) {
    // Builds the text without the selection, because what is selected is about to be replaced and
    // its decimal point must not count.
    std::u16string kept = current->utf16();
    if (editor) {
      cf::Range sel = editor->selectedRange();
      auto loc = static_cast<size_t>(std::clamp<int64_t>(sel.location, 0, static_cast<int64_t>(kept.size())));
      // The location is clamped first because erase throws when it starts past the end; a length
      // that runs over the end is cut by erase itself.
      kept.erase(loc, static_cast<size_t>(std::max<int64_t>(sel.length, 0)));
    }
    std::u16string all = kept + unitsOf(replacement);
    if (!all.empty() && all[0] == u'.') return false;
    // The number of points does not depend on where the replacement lands, so appending it is
    // enough for this count. Typing '.' into "1.5" gives two points and is refused; with ".5"
    // selected the kept text is "1" and the point is accepted.
    if (std::count(all.begin(), all.end(), u'.') > 1) return false;
  }
  return true;
}

void ZTTextField::textDidChange(ui::Notification*) {
  // Passes the edit recorded before the change, so that a text that is merely too long can be cut
  // to fit. The owner is told afterwards and therefore reads the corrected text.
  CheckString(this, mTextInfo, currentEditor(), &mStringBuf, mReplacementString.get(), &mAffectedCharRange);
  notifyOwner(mObject, "callTextDidChange:", this);
}

// Ending is never refused: a text that breaks the rule is corrected instead of holding the user in
// the field.
bool ZTTextField::textShouldEndEditing(ui::FieldEditor* editor) {
  CheckString(this, mTextInfo, editor ? editor : currentEditor(), &mStringBuf, mReplacementString.get(),
              &mAffectedCharRange);
  return true;
}

void ZTTextField::textDidBeginEditing(ui::Notification*) {}

void ZTTextField::mouseDown(const ui::Event& e) {
  notifyOwner(mObject, "callMouseDown:", this);
  ui::TextField::mouseDown(e);
}

bool ZTTextField::becomeFirstResponder() {
  notifyOwner(mObject, "callBecomeFirstResponder:", this);
  return ui::TextField::becomeFirstResponder();
}

void ZTTextField::setStringValue(const cf::String* text) {
  if (mCheckStringValue(text, mTextInfo, nullptr)) {
    ui::TextField::setStringValue(text);
    // Updates the fallback only when one exists already; it is first created when editing starts
    // or when CheckString accepts a text. A null text counts as empty here.
    if (mStringBuf && !mStringBuf->equals(text ? text->utf8() : std::string()))
      mStringBuf = cf::str(text ? text->utf8() : std::string());
    return;
  }
  cf::Ref<cf::String> last = mStringBuf ? mStringBuf : cf::str("");
  ui::TextField::setStringValue(last.get());
}

bool ZTTextField::mCheckStringValue(const cf::String* text, const TextInfo* info, bool* tooLong) {
  if (tooLong) *tooLong = false;
  if (!info || !text || text->empty()) return true;
  UTF32Char bad = 0;
  // Characters are checked before length, so *tooLong is set only for a text whose characters all
  // pass. CheckString relies on this: cutting can repair length but not a bad character.
  if (!MyCheckCFString(text, info, &bad)) return false;
  if (tooLongFor(text, info)) {
    if (tooLong) *tooLong = true;
    return false;
  }
  return true;
}

void ZTTextField::CheckString(ui::TextField* field, const TextInfo* info, ui::FieldEditor* editor,
                              cf::Ref<cf::String>* lastAccepted, const cf::String* replacement, cf::Range* range) {
  if (!field) return;
  cf::Ref<cf::String> current = field->stringValue();
  bool tooLong = false;
  if (mCheckStringValue(current.get(), info, &tooLong)) {
    if (lastAccepted) *lastAccepted = current;
    return;
  }
  cf::Ref<cf::String> last = lastAccepted && *lastAccepted ? *lastAccepted : cf::str("");
  // Cutting needs a known edit and a last text that itself fits. The latter can fail because the
  // text at the start of editing was stored unchecked.
  if (!tooLong || !replacement || !range || tooLongFor(last.get(), info)) {
    int64_t at = editor ? editor->selectedRange().location : current->length();
    // Keeps the caret's distance from the end of the text. If "1234" became "12a34" with the caret
    // at 3, falling back gives 3 + 4 - 5 = 2, the place where the 'a' was typed.
    show(field, editor, last.get(), at + last->length() - current->length());
    return;
  }

  // Only too long: the last accepted text with as much of the edit as fits.
  std::u16string base = last->utf16();
  // The range refers to the text before the edit, which is why it is applied to the last accepted
  // text and not to the current one.
  auto loc = static_cast<size_t>(std::clamp<int64_t>(range->location, 0, static_cast<int64_t>(base.size())));
  auto len = static_cast<size_t>(std::clamp<int64_t>(range->length, 0, static_cast<int64_t>(base.size() - loc)));
  base.erase(loc, len);
  std::u16string insert = replacement->utf16();
  cf::Ref<cf::String> rebuilt;
  // Shortens the insertion from its end and keeps the text around it. With a maximum of 5, "xyz"
  // put into "abcd" at 2 goes from "abxyzcd" over "abxycd" to "abxcd", with the caret at 3. An
  // empty insertion ends the loop at the latest.
  for (;;) {
    std::u16string candidate = base;
    candidate.insert(loc, insert);
    rebuilt = cf::String::createUTF16(candidate);
    if (insert.empty() || !tooLongFor(rebuilt.get(), info)) break;
    // Drop the last character; a surrogate pair goes whole.
    size_t drop = insert.size() >= 2 && insert.back() >= 0xDC00 && insert.back() <= 0xDFFF &&
                          insert[insert.size() - 2] >= 0xD800 && insert[insert.size() - 2] <= 0xDBFF
                      ? 2
                      : 1;
    insert.resize(insert.size() - drop);
  }
  if (lastAccepted) *lastAccepted = rebuilt;
  show(field, editor, rebuilt.get(), static_cast<int64_t>(loc + insert.size()));
}

// ---- ZTSecureTextField

ZTSecureTextField::ZTSecureTextField() = default;
ZTSecureTextField::ZTSecureTextField(ui::Rect frame) : ui::SecureTextField(frame) {}

const char* ZTSecureTextField::className() const { return registeredName(kPlainClassName); }

void ZTSecureTextField::setCallbackObject(ui::Responder* owner, const TextInfo* info) {
  mObject = owner;
  mTextInfo = info;
}

void ZTSecureTextField::setInvalidCharsInString(const cf::String* chars) { mInvalidChars = charSetOf(chars, false); }
void ZTSecureTextField::setValidCharsInString(const cf::String* chars) { mInvalidChars = charSetOf(chars, true); }

bool ZTSecureTextField::textShouldBeginEditing(ui::FieldEditor* editor) {
  mTextObject = editor;
  mStringBuf = editor ? editor->string() : cf::str("");
  // Unlike the plain field, the answer is left to the toolkit's secure field.
  return ui::SecureTextField::textShouldBeginEditing(editor);
}

bool ZTSecureTextField::textViewShouldChangeTextInRange(ui::FieldEditor* editor, cf::Range, const cf::String* replacement) {
  return !(editor && editor->delegate() == this && refusesAny(mInvalidChars.get(), replacement));
}

void ZTSecureTextField::textDidChange(ui::Notification*) {
  // No edit was recorded for this field, hence the two nulls: an over-long text is put back whole.
  ZTTextField::CheckString(this, mTextInfo, currentEditor(), &mStringBuf, nullptr, nullptr);
  notifyOwner(mObject, "callTextDidChange:", this);
}

void ZTSecureTextField::mouseDown(const ui::Event& e) {
  notifyOwner(mObject, "callMouseDown:", this);
  ui::SecureTextField::mouseDown(e);
}

bool ZTSecureTextField::becomeFirstResponder() {
  notifyOwner(mObject, "callBecomeFirstResponder:", this);
  return ui::SecureTextField::becomeFirstResponder();
}

bool ZTSecureTextField::canBecomeKeyView() const {
  // Sent each time the question is asked, before the answer is known, so it does not mean the
  // field has the focus. The cast is needed because actions take a non-const sender.
  notifyOwner(mObject, "callBecomeKeyView:", const_cast<ZTSecureTextField*>(this));
  return ui::SecureTextField::canBecomeKeyView();
}

namespace text {

// The selector lists mirror the methods each class declares, className apart, so keep them in step
// when adding an override. The names are built by the same call as those className returns.
void registerClasses(rt::Registry& registry) {
  const std::vector<std::string> common{"setCallbackObject:TextInfo:", "setInvalidCharsInString:",
                                        "setValidCharsInString:", "textShouldBeginEditing:",
                                        "textView:shouldChangeTextInRange:replacementString:", "textDidChange:",
                                        "mouseDown:", "becomeFirstResponder"};
  std::vector<std::string> plain = common;
  plain.insert(plain.end(), {"textShouldEndEditing:", "textDidBeginEditing:", "setStringValue:"});
  std::vector<std::string> secure = common;
  secure.push_back("canBecomeKeyView");
  rt::ClassBuilder<ZTTextField>(rt::frameworkClassName(ZTTextField::kPlainClassName), ui::TextField::kClassName)
      .selectors(plain)
      .add(registry);
  rt::ClassBuilder<ZTSecureTextField>(rt::frameworkClassName(ZTSecureTextField::kPlainClassName),
                                      ui::SecureTextField::kClassName)
      .selectors(secure)
      .add(registry);
}

}  // namespace text

}  // namespace zt

cf::Ref<cf::String> ZTChangePasswordMaskString(const cf::String* text) {
  if (!text) return nullptr;
  try {
    if (text->empty()) return cf::str("---");
    return cf::str(std::string(static_cast<size_t>(text->length()), '*'));
  } catch (const std::bad_alloc&) {
    return cf::str("");
  }
}

namespace {

// The character class of an edit rule's type, by character code.
bool inTypeClass(int16_t type, unsigned c) {
  bool digit = c >= 0x30 && c <= 0x39;
  bool upper = c >= 0x41 && c <= 0x5A;
  bool lower = c >= 0x61 && c <= 0x7A;
  switch (type) {
    case 2: return digit;
    case 3: return digit || (c >= 0x41 && c <= 0x46) || (c >= 0x61 && c <= 0x66);
    case 4: return upper || lower;
    case 5: return digit || upper || lower;
    case 6: return digit || upper || (c >= 0x60 && c <= 0x7A);
    case 7: return c >= 0x21 && c <= 0x7E;
    case 8: return c >= 0x20 && c <= 0x7E;
    case 9: return c <= 0xFF;
    case 10: return (c >= 0x21 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFF);
    default: return false;
  }
}

bool listHolds(const UniChar* list, uint64_t count, unsigned c) {
  if (!list) return false;
  for (uint64_t i = 0; i < count; ++i)
    if (list[i] == c) return true;
  return false;
}

}  // namespace

// The rule is read here and not kept: the field's length and whole-text checks use the one given
// to setCallbackObject.
void ZTTextFieldSetTextRule(ui::View* field, const TextInfo* info) {
  auto* plain = dynamic_cast<zt::ZTTextField*>(field);
  auto* secure = plain ? nullptr : dynamic_cast<zt::ZTSecureTextField*>(field);
  if ((!plain && !secure) || !info) return;
  ui::TextField* text = plain ? static_cast<ui::TextField*>(plain) : secure;
  int16_t type = info->textType;
  // Stands before the return below so that the page-number types get Roman input sources too.
  if (type > 1)
    if (ui::TextFieldCell* cell = text->textFieldCell()) cell->setAllowedInputSourceLocales({ui::kAllRomanInputSources});
  // These types get no set, and one given earlier stays in place. The default types have no
  // character class, and page-number input is judged by textViewShouldChangeTextInRange.
  if (type == 0 || type == 1 || type == 11 || type == 12 || type == 13) return;
  std::u16string valid;
  // Only codes up to 0xFF are tried, and the result is a list of valid characters, so anything
  // above is refused even when the permitted list names it.
  for (unsigned c = 0; c <= 0xFF; ++c) {
    bool permitted = listHolds(info->permittedArray, info->permittedCount, c);
    bool forbidden = listHolds(info->forbiddenArray, info->forbiddenCount, c);
    // Permitted outranks forbidden, as in UnicodeKeyFilter. A digit rule that permits '.' and
    // forbids '0' yields ".123456789".
    if (permitted || (!forbidden && inTypeClass(type, c))) valid.push_back(static_cast<char16_t>(c));
  }
  cf::Ref<cf::String> chars = cf::String::createUTF16(valid);
  if (plain)
    plain->setValidCharsInString(chars.get());
  else
    secure->setValidCharsInString(chars.get());
}
