/*
 * Scripts typing, pasting and Return against text fields in a real window and checks what the
 * editing machinery did. The form-based tests build a window with a digit-only field holding "12"
 * and an OK button, queue input through script(), and let runScript() play it before looking at
 * results. Evidence comes from the field's call log, the stored text, the focus, and the recorders
 * that note sent actions and delegate notifications.
 */
#include "ui/button.h"
#include "ui/text_field.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

// A field that filters typing the way the dialog's digit fields do: no letters, and it logs
// every editing call with its range and replacement.
class DigitField : public TextField {
 public:
  using TextField::TextField;
  // Tests compare this log whole or by its last entry, so both the order and the exact wording of
  // the entries matter.
  std::vector<std::string> calls;
  // Read at each end request, so a test can flip it while the field is being edited.
  bool refuseEnd = false;

  bool textShouldBeginEditing(FieldEditor* e) override {
    calls.push_back("begin:" + e->string()->utf8());
    return TextField::textShouldBeginEditing(e);
  }
  bool textViewShouldChangeTextInRange(FieldEditor* e, cf::Range r, const cf::String* repl) override {
    // Logged before the verdict, so refused edits show up in the log too.
    calls.push_back("change:" + std::to_string(r.location) + "," + std::to_string(r.length) + ":" + repl->utf8());
    // An editor working for another delegate gets every edit refused, so a successful edit also
    // proves that this field is the delegate.
    if (e->delegate() != this) return false;
    // One bad character refuses the whole replacement: pasting "a1" inserts nothing, not even the
    // 1. An empty replacement passes.
    for (char c : repl->utf8())
      if (c < '0' || c > '9') return false;
    return true;
  }
  void textDidChange(Notification* n) override {
    // Runs after the edit, so the entry holds the new text.
    calls.push_back("did:" + currentEditor()->string()->utf8());
    TextField::textDidChange(n);
  }
  bool textShouldEndEditing(FieldEditor* e) override {
    calls.push_back("end:" + e->string()->utf8());
    // Does not consult the base class, unlike the begin hook; the flag alone decides.
    return !refuseEnd;
  }
};

struct Delegate : TextFieldDelegate {
  int changes = 0, ends = 0;
  void controlTextDidChange(Notification* n) override {
    auto* info = n->userInfo();
    // Counts only notifications that carry the editor under this key, so the expected count checks
    // the user info as well.
    if (info && as<FieldEditor>(info->get("FieldEditor"))) ++changes;
  }
  void controlTextDidEndEditing(Notification*) override { ++ends; }
};

struct Form {
  cf::Ref<Window> window = cf::make<Window>(Rect{0, 0, 300, 120}, kTitledWindowMask);
  cf::Ref<DigitField> field = cf::make<DigitField>(Rect{10, 10, 100, 22});
  cf::Ref<Button> ok = cf::make<Button>(Rect{200, 80, 80, 24}, "OK");
  Recorder target;
  Delegate delegate;
  Form() {
    // The recorder logs only selectors registered here; with both known, the log tells which
    // control acted.
    target.answer("fieldAction:");
    target.answer("ok:");
    // Script steps address the field by this name, as in "type Copies 2 0 34".
    field->setIdentifier("Copies");
    field->setStringValue(cf::str("12").get());
    field->setTarget(&target);
    field->setAction("fieldAction:");
    field->setDelegate(&delegate);
    // Return as key equivalent makes OK the default button.
    ok->setKeyEquivalent("\r");
    ok->setTarget(&target);
    ok->setAction("ok:");
    window->contentView()->addSubview(field.get());
    window->contentView()->addSubview(ok.get());
    window->makeKeyAndOrderFront();
  }
};

}  // namespace

TEST_F(UiTest, TypedAndPastedTextReachesTheFilterWithItsRanges) {
  // A script line gives the operation, field, location, length and text. Typing asks the filter
  // once per character, pasting once for the whole string.
  struct Case {
    const char* script;
    const char* text;
    std::vector<std::string> calls;
  } cases[] = {
      {"type Copies 2 0 34", "1234", {"begin:12", "change:2,0:3", "did:123", "change:3,0:4", "did:1234"}},
      {"paste Copies 0 1 99", "992", {"begin:12", "change:0,1:99", "did:992"}},
      // A refused keystroke leaves the text as it was; the next one still comes.
      {"type Copies 1 0 x5", "152", {"begin:12", "change:1,0:x", "change:1,0:5", "did:152"}},
      {"paste Copies 0 2 a1", "12", {"begin:12", "change:0,2:a1"}},
      {"type Copies 9 9 7", "127", {"begin:12", "change:2,0:7", "did:127"}},  // range clamped
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.script);
    // SetUp runs once per test, not per case, so each round resets the application itself.
    app().reset();
    Form f;
    ASSERT_TRUE(script().enqueue(c.script));
    EXPECT_TRUE(app().runScript()) << failureText();
    EXPECT_EQ(f.field->stringValue()->utf8(), c.text);
    EXPECT_EQ(f.field->calls, c.calls);
    EXPECT_TRUE(f.field->isEditing());
  }
}

TEST_F(UiTest, ReturnEndsEditingThroughShouldEndAndPressesTheDefaultButton) {
  Form f;
  script().type("Copies", {2, 0}, "5");
  script().pressReturn();
  EXPECT_TRUE(app().runScript()) << failureText();
  // "12" with 5 typed at location 2 is "125"; the end request sees the finished text.
  EXPECT_EQ(f.field->calls.back(), "end:125");
  // Only the button acts; the field's own action is not sent as well.
  EXPECT_EQ(f.target.log, (std::vector<std::string>{"ok:"}));
  EXPECT_EQ(f.delegate.changes, 1);
  EXPECT_EQ(f.delegate.ends, 1);
  EXPECT_EQ(f.field->cell()->stringValue()->utf8(), "125");  // committed into the cell

  // A field that refuses to end keeps the focus and the button is not pressed.
  f.field->refuseEnd = true;
  script().type("Copies", {3, 0}, "6");
  script().pressReturn();
  EXPECT_TRUE(app().runScript()) << failureText();
  // Still the single entry from the first Return.
  EXPECT_EQ(f.target.log.size(), 1u);
  EXPECT_TRUE(f.field->isEditing());
  EXPECT_EQ(f.window->firstResponder(), f.field.get());
}

TEST_F(UiTest, ReturnWithoutDefaultButtonSendsTheFieldAction) {
  Form f;
  // Without a key equivalent OK no longer takes Return, which leaves it to the field.
  f.ok->setKeyEquivalent("");
  // The range {0, 2} covers all of "12", so the field ends up holding just 3.
  script().type("Copies", {0, 2}, "3");
  script().pressReturn();
  EXPECT_TRUE(app().runScript()) << failureText();
  EXPECT_EQ(f.target.log, (std::vector<std::string>{"fieldAction:"}));
  EXPECT_EQ(f.field->integerValue(), 3);
}

TEST_F(UiTest, ProgrammaticChangesDuringEditingBypassTheDelegate) {
  Form f;
  script().type("Copies", {2, 0}, "3");
  EXPECT_TRUE(app().runScript());
  // Taken after the typing, so the later comparison covers the programmatic change alone.
  size_t calls = f.field->calls.size();
  f.field->setStringValue(cf::str("7").get());
  EXPECT_EQ(f.field->currentEditor()->string()->utf8(), "7");
  // The caret sits behind the one new character.
  EXPECT_EQ(f.field->currentEditor()->selectedRange().location, 1);
  EXPECT_EQ(f.field->calls.size(), calls);
}

TEST_F(UiTest, UneditableDisabledAndHiddenFieldsRefuseTyping) {
  for (const char* what : {"uneditable", "disabled", "hidden"}) {
    SCOPED_TRACE(what);
    app().reset();
    Form f;
    if (std::string(what) == "uneditable") f.field->setEditable(false);
    if (std::string(what) == "disabled") f.field->setEnabled(false);
    if (std::string(what) == "hidden") f.field->setHidden(true);
    script().type("Copies", {0, 0}, "1");
    EXPECT_FALSE(app().runScript());
    EXPECT_EQ(f.field->stringValue()->utf8(), "12");
    // Not even "begin:" is logged: the refusal comes before the field is asked.
    EXPECT_TRUE(f.field->calls.empty());
    app().clearFailures();
  }
}

TEST_F(UiTest, SecureFieldKeepsTheRealTextAndCountsUtf16Units) {
  auto w = cf::make<Window>(Rect{0, 0, 200, 60}, kTitledWindowMask);
  auto pin = cf::make<SecureTextField>(Rect{10, 10, 100, 22});
  pin->setIdentifier("PIN");
  w->contentView()->addSubview(pin.get());
  w->makeKeyAndOrderFront();
  // The emoji takes two UTF-16 units, so the text has four: a at 0, the pair at 1 and 2, b at 3.
  // Hence {1, 2} selects the emoji and {4, 0} is the end.
  script().type("PIN", {0, 0}, "a\U0001F600b");
  script().type("PIN", {1, 2}, "");  // nothing typed into a selection: it stays
  EXPECT_TRUE(app().runScript()) << failureText();
  EXPECT_EQ(pin->stringValue()->utf8(), "a\U0001F600b");
  FieldEditor* e = pin->currentEditor();
  e->setSelectedRange({4, 0});
  EXPECT_TRUE(e->deleteBackward());
  EXPECT_TRUE(e->deleteBackward());  // the surrogate pair goes as one character
  EXPECT_EQ(pin->stringValue()->utf8(), "a");
  EXPECT_TRUE(pin->textFieldCell()->isSecure());
}

TEST_F(UiTest, RemovingTheEditedFieldDropsTheFocusEvenWhenItRefusesToEnd) {
  Form f;
  script().type("Copies", {2, 0}, "3");
  EXPECT_TRUE(app().runScript());
  f.field->refuseEnd = true;
  f.field->setHidden(true);  // hiding asks, and the field may keep the focus
  EXPECT_EQ(f.window->firstResponder(), f.field.get());
  f.field->setHidden(false);
  f.field->removeFromSuperview();  // leaving the window does not ask
  EXPECT_EQ(f.window->firstResponder(), nullptr);
  EXPECT_FALSE(f.field->isEditing());
  // The typed 3 survives although the field refused to end.
  EXPECT_EQ(f.field->stringValue()->utf8(), "123");
}
