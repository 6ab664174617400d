/*
 * Drives text fields through scripted typing and pasting and checks what their rule and their
 * refused set let in. A test makes a field with add(), queues input on script() and plays it with
 * run(); it then compares the text, the caret and the messages that Owner recorded. All of this
 * goes through one shared application, so it is reset before and after each test. The accepted
 * text in mStringBuf is what a field returns to when later input is refused. The closing tests
 * need no window and look at the password mask and at making the classes by name.
 */
#include "text/text_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cf/cf.h"
#include "controls/control_helpers.h"
#include "runtime/class_registry.h"
#include "runtime/ui_classes.h"
#include "ui/application.h"
#include "ui/scripted_input.h"
#include "ui/window.h"

namespace {

using zt::ZTSecureTextField;
using zt::ZTTextField;

// Deleting is scripted as this one character, 0x7F; with a selection it removes the selection.
const std::string kBackspace(1, '\x7f');

// The owner the common window engine would be: it records what the fields tell it.
class Owner : public ui::Responder {
 public:
  std::vector<std::string> log;
  Owner() {
    // Each handler keeps this, and the fields are given the owner's address, so an Owner has to
    // stay where it was built.
    for (const char* s : {"callTextDidChange:", "callBecomeFirstResponder:", "callMouseDown:", "callBecomeKeyView:"})
      registerAction(s, [this, s](cf::Object* sender) {
        // The suffix makes the entry differ from the plain name, so every comparison and count
        // below also checks that a text field was passed as sender.
        log.push_back(std::string(s) + (ui::as<ui::TextField>(sender) ? "" : " (no sender)"));
      });
  }
  int count(const std::string& s) const { return static_cast<int>(std::count(log.begin(), log.end(), s)); }
};

// A maxLength of 0 and an empty permitted list leave their keys out of the dictionary, so the rule
// is read without them.
struct Rule {
  const char* type;
  int maxLength = 0;
  std::vector<int> permitted = {};
};

zt::TextInfoPtr makeRule(const Rule& r) {
  auto d = cf::MutableDictionary::create();
  d->set("TextType", cf::str(r.type));
  if (r.maxLength) d->set("MaxLength", cf::Number::create(r.maxLength));
  std::vector<cf::Ref<cf::Object>> p;
  for (int c : r.permitted) p.push_back(cf::Number::create(c));
  if (!p.empty()) d->set("Permitted", cf::Array::create(p));
  return zt::TextInfoPtr(CreateTextInfoWithDictionary(d.get()));
}

class TextFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app().reset();
    app().setReaperTimeout(5);
    window_ = cf::make<ui::Window>(ui::Rect{0, 0, 300, 120}, ui::kTitledWindowMask);
    window_->makeKeyAndOrderFront();
  }
  void TearDown() override { app().reset(); }
  static ui::Application& app() { return ui::Application::shared(); }
  static ui::ScriptedInput& script() { return app().script(); }

  // The text is set before the rule is attached, so a field can start with text its rule would
  // refuse. The rule goes into rules_ first: the field gets only a plain pointer to it, and the
  // new size numbers the field, giving F1 at y = 40, F2 at y = 70 and so on.
  template <class F>
  cf::Ref<F> add(const Rule& r, const char* text) {
    rules_.push_back(makeRule(r));
    auto f = cf::make<F>(ui::Rect{10, 10 + 30.0 * rules_.size(), 120, 22});
    f->setIdentifier("F" + std::to_string(rules_.size()));
    f->setStringValue(cf::str(text).get());
    f->setCallbackObject(&owner_, rules_.back().get());
    window_->contentView()->addSubview(f.get());
    return f;
  }
  // Runs the queued script; false (with the reason) when an action could not reach its field.
  ::testing::AssertionResult run() {
    if (app().runScript()) return ::testing::AssertionSuccess();
    std::string s;
    // Joins the reasons, so the failed assertion says which action did not reach its field.
    for (auto& f : app().failures()) s += f + "\n";
    return ::testing::AssertionFailure() << s;
  }

  cf::Ref<ui::Window> window_;
  Owner owner_;
  std::vector<zt::TextInfoPtr> rules_;
};

TEST_F(TextFieldTest, TypingPastingAndDeletingFollowTheRule) {
  struct Case {
    const char* what;
    Rule rule;
    const char* text;
    bool paste;
    // Location and length of the selection that the input replaces; length 0 is a plain caret.
    cf::Range range;
    std::string input;
    // A rule that looks at positions takes or drops a paste as a whole: "2,,3" after "1" leaves
    // "1". A length limit cuts instead: "abc" has room for 5 of 8 bytes and becomes "abcdefgh".
    // The replaced selection does not count: "abcd" without "bc" leaves room for two, so "xyz"
    // gives "axyd".
    const char* result;
    // Counted in UTF-16 units: "ab" and one character beyond U+FFFF are 3 characters for the rule,
    // but the caret stands at 4.
    int64_t caret;
  } cases[] = {
      {"page numbers pasted one by one", {"pagenum"}, "", true, {0, 0}, "12-15", "12-15", 5},
      {"a leading 0 refuses the paste", {"pagenum"}, "", true, {0, 0}, "0,5", "", 0},
      {"a paste refused part way", {"pagenum"}, "1", true, {1, 0}, "2,,3", "1", 1},
      {"typing over a selection", {"chapter"}, "12", false, {0, 1}, "3", "12", 0},
      {"deleting a selection", {"pagenum2"}, "12,5", false, {1, 2}, kBackspace, "15", 1},
      {"a fifth digit", {"pagenum"}, "1234", false, {4, 0}, "5", "1234", 4},
      {"0 after a comma", {"pagenum"}, "3,", false, {2, 0}, "0", "3,", 2},
      {"0 after a digit", {"pagenum"}, "3", false, {1, 0}, "0", "30", 2},
      {"full stop after digits", {"digit", 0, {46}}, "12", false, {2, 0}, ".", "12.", 3},
      {"a second full stop", {"digit", 0, {46}}, "1.2", false, {3, 0}, ".", "1.2", 3},
      {"full stop into an empty field", {"digit", 0, {46}}, "", false, {0, 0}, ".", "", 0},
      {"full stop over the old one", {"digit", 0, {46}}, "1.2", false, {1, 1}, ".", "1.2", 2},
      {"a refused character is put back", {"alpha"}, "ab", false, {1, 0}, "1", "ab", 1},
      {"a paste cut to 8 bytes", {"default", 8}, "abc", true, {3, 0}, "defghijklm", "abcdefgh", 8},
      {"full-width characters count 2", {"default", 4}, "ab", true, {2, 0}, "\u5370\u5237", "ab\u5370", 3},
      {"default2 counts characters", {"default2", 3}, "ab", true, {0, 0}, "\u5370\u5237", "\u5370ab", 1},
      {"a cut keeps surrogate pairs", {"default2", 3}, "a", true, {1, 0}, "b\U00020000c", "ab\U00020000", 4},
      {"a cut paste over a selection", {"default", 4}, "abcd", true, {1, 2}, "xyz", "axyd", 3},
      {"typing at the limit", {"default", 3}, "abc", false, {1, 0}, "x", "abc", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Called again for each case, so that every field gets a reset application and a new window.
    // rules_ is not cleared, so the identifiers run on and the script must ask the field for its
    // own.
    SetUp();
    auto f = add<ZTTextField>(c.rule, c.text);
    if (c.paste)
      script().paste(f->identifier(), c.range, c.input);
    else
      script().type(f->identifier(), c.range, c.input);
    ASSERT_TRUE(run());
    EXPECT_EQ(f->stringValue()->utf8(), c.result);
    // The field must still be in editing after the script, since the caret is read from its
    // editor.
    ASSERT_TRUE(f->currentEditor());
    EXPECT_EQ(f->currentEditor()->selectedRange().location, c.caret);
    EXPECT_EQ(f->mStringBuf->utf8(), c.result);  // what a later rejection falls back to
  }
}

TEST_F(TextFieldTest, AnOverLongStartFallsBackInsteadOfCutting) {
  // The rule came after the text: the text at the start of editing is already too long.
  auto f = add<ZTTextField>({"default", 4}, "abcdef");
  // Six bytes against a limit of 4 leave no room to cut into, so the x is taken back and the
  // starting text stays whole, not shortened to "abcd".
  script().type(f->identifier(), {6, 0}, "x");
  ASSERT_TRUE(run());
  EXPECT_EQ(f->stringValue()->utf8(), "abcdef");
  // Ending the edit checks once more and accepts.
  EXPECT_TRUE(window_->makeFirstResponder(nullptr));
  EXPECT_EQ(f->stringValue()->utf8(), "abcdef");
}

TEST_F(TextFieldTest, RefusedSetFiltersKeystrokesBeforeTheRule) {
  auto f = add<ZTTextField>({"default"}, "12");
  f->setValidCharsInString(cf::str("0123456789").get());
  script().type(f->identifier(), {2, 0}, "3a4");
  ASSERT_TRUE(run());
  EXPECT_EQ(f->stringValue()->utf8(), "1234");
  EXPECT_EQ(owner_.count("callTextDidChange:"), 2);  // the refused key changed nothing

  f->setInvalidCharsInString(cf::str("5").get());  // replaces the set
  // Only 5 is refused now, so letters are allowed again, but one refused character drops the whole
  // paste. The text stays "1234", and the next paste at 4 still lands at its end.
  script().paste(f->identifier(), {4, 0}, "a5");
  script().paste(f->identifier(), {4, 0}, "ab");
  ASSERT_TRUE(run());
  EXPECT_EQ(f->stringValue()->utf8(), "1234ab");
}

TEST_F(TextFieldTest, OwnerHearsFocusChangesAndClicks) {
  auto f = add<ZTTextField>({"digit"}, "1");
  script().type(f->identifier(), {1, 0}, "2");
  ASSERT_TRUE(run());
  EXPECT_EQ(owner_.log, (std::vector<std::string>{"callBecomeFirstResponder:", "callTextDidChange:"}));
  // Calls the field directly, without the script, so just the click message is added.
  f->mouseDown(ui::Event{});
  EXPECT_EQ(owner_.log.back(), "callMouseDown:");

  // An owner that answers nothing is simply not told.
  ui::Responder silent;
  f->setCallbackObject(&silent, nullptr);
  script().type(f->identifier(), {2, 0}, "x");  // no rule: anything goes
  ASSERT_TRUE(run());
  EXPECT_EQ(f->stringValue()->utf8(), "12x");
  // Two messages from typing and one from the click: the later x went to the silent owner only.
  EXPECT_EQ(owner_.log.size(), 3u);
}

TEST_F(TextFieldTest, SetStringValueShowsOnlyTextThatPassesTheRule) {
  auto f = add<ZTTextField>({"digit", 4}, "");
  f->setStringValue(cf::str("1a").get());  // nothing accepted yet: nothing shown
  EXPECT_EQ(f->stringValue()->utf8(), "");
  f->setStringValue(cf::str("12").get());
  EXPECT_EQ(f->stringValue()->utf8(), "12");
  script().type(f->identifier(), {2, 0}, "3");
  ASSERT_TRUE(run());
  // "123", typed to its end, is the last accepted text, so a refused value brings that back and
  // does not blank the field.
  f->setStringValue(cf::str("4a").get());
  EXPECT_EQ(f->stringValue()->utf8(), "123");
  f->setStringValue(cf::str("123456").get());  // too long
  EXPECT_EQ(f->stringValue()->utf8(), "123");
  f->setStringValue(cf::str("45").get());
  EXPECT_EQ(f->stringValue()->utf8(), "45");
  EXPECT_EQ(f->mStringBuf->utf8(), "45");
}

TEST_F(TextFieldTest, CheckOfATextAgainstARule) {
  // "12a4" breaks both the digit class and the limit of 3, and is reported as not too long: the
  // wrong character decides.
  auto digits = makeRule({"digit", 3});
  auto chars = makeRule({"default2", 2});
  struct Case {
    const TextInfo* info;
    const char* text;
    bool pass, tooLong;
  } cases[] = {
      {nullptr, "anything", true, false}, {digits.get(), nullptr, true, false}, {digits.get(), "", true, false},
      {digits.get(), "123", true, false}, {digits.get(), "1234", false, true},  {digits.get(), "12a4", false, false},
      {chars.get(), "\u5370\u5237", true, false}, {chars.get(), "abc", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    // Starts as the opposite of the expected value, so a result the call leaves untouched fails
    // the case.
    bool tooLong = !c.tooLong;
    auto s = c.text ? cf::str(c.text) : nullptr;
    EXPECT_EQ(ZTTextField::mCheckStringValue(s.get(), c.info, &tooLong), c.pass);
    EXPECT_EQ(tooLong, c.tooLong);
  }
}

TEST_F(TextFieldTest, SecureFieldRefusesAndFallsBackButNeverCuts) {
  auto pin = add<ZTSecureTextField>({"default", 4}, "12");
  pin->setValidCharsInString(cf::str("0123456789").get());
  script().type(pin->identifier(), {2, 0}, "a3");
  // The caret is at 3 with room for one more byte. A plain field would cut the paste and show
  // "1234"; here the text stays "123".
  script().paste(pin->identifier(), {3, 0}, "456");  // too long: the whole paste goes
  ASSERT_TRUE(run());
  EXPECT_EQ(pin->stringValue()->utf8(), "123");
  EXPECT_EQ(pin->currentEditor()->selectedRange().location, 3);
  // The 3 accounts for one message, the other comes from refused input. The message therefore does
  // not mean that the text ended up different.
  EXPECT_EQ(owner_.count("callTextDidChange:"), 2);

  auto alpha = add<ZTSecureTextField>({"alpha"}, "ab");  // no refused set: the rule puts it back
  script().type(alpha->identifier(), {2, 0}, "1");
  ASSERT_TRUE(run());
  EXPECT_EQ(alpha->stringValue()->utf8(), "ab");

  // Not a plain query: asking it also tells the owner, which the next check relies on.
  EXPECT_TRUE(alpha->canBecomeKeyView());
  EXPECT_EQ(owner_.log.back(), "callBecomeKeyView:");
  EXPECT_TRUE(alpha->textFieldCell()->isSecure());
}

TEST(PasswordMask, OneStarPerUnit) {
  EXPECT_FALSE(ZTChangePasswordMaskString(nullptr));
  // Empty text gives three dashes, while a null string gives null.
  EXPECT_EQ(ZTChangePasswordMaskString(cf::str("").get())->utf8(), "---");
  EXPECT_EQ(ZTChangePasswordMaskString(cf::str("s3cr3").get())->utf8(), "*****");
  // The count is of UTF-16 units, so "a" and one emoji, stored as a surrogate pair, give 1 + 2
  // stars.
  EXPECT_EQ(ZTChangePasswordMaskString(cf::str("a\U0001F600").get())->utf8(), "***");
}

TEST(TextFieldClasses, MadeByNameAndByTheControlHelper) {
  rt::Registry registry;
  rt::registerUIClasses(registry);
  zt::text::registerClasses(registry);
  // The name used in the registry comes from frameworkClassName, and the made object must report
  // that same name.
  std::string name = rt::frameworkClassName("ZTTextField");
  auto field = registry.instantiateAs<ZTTextField>(name, "TextField");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->className(), name);
  // The selector covers both arguments in one string, colons included, so changing the parameters
  // means changing this name too.
  EXPECT_TRUE(registry.classResponds(field.get(), "setCallbackObject:TextInfo:"));
  auto secure = registry.instantiateAs<ZTSecureTextField>(rt::frameworkClassName("ZTSecureTextField"), "SecureTextField");
  ASSERT_TRUE(secure);
  EXPECT_TRUE(registry.classResponds(secure.get(), "setValidCharsInString:"));

  // The flag picks the secure class. The temporary reference keeps the control alive until the
  // cast has been checked.
  EXPECT_TRUE(dynamic_cast<ZTSecureTextField*>(ZTCreateEditText(true, {0, 0, 90, 22}).get()));
  auto plain = ZTCreateEditText(false, {0, 0, 90, 22});
  EXPECT_TRUE(dynamic_cast<ZTTextField*>(plain.get()));
  EXPECT_TRUE(plain->isEditable());
}

}  // namespace
