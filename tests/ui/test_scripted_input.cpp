/*
 * Checks the text form of scripted user input and how a script behaves when it cannot act. Parsing
 * turns text into a list of actions, enqueuing accepts a script as a whole or not at all, and
 * running one records failed actions without stopping.
 */
#include "ui/scripted_input.h"

#include "ui_fixture.h"

using namespace ui;
using K = InputAction::Kind;

TEST(ScriptText, ParsesEveryAction) {
  std::vector<InputAction> acts;
  std::string err;
  ASSERT_TRUE(ScriptedInput::parse(
      "press OK; choose Paper 2; choose Paper \"US Letter\"; toggle Duplex\n"
      "select Orientation 1 0; type Name 0 0 abc def; paste \"User Name\" 2 1 \"x;y\"\n"
      "step Copies up; click Options 3 2; answer 1; return; escape; activate; deactivate; advance 0.4;;",
      acts, &err))
      << err;
  // Semicolons and line breaks both separate actions, and the empty entries left by the final ";;"
  // are not counted.
  ASSERT_EQ(acts.size(), 15u);
  EXPECT_EQ(acts[1].kind, K::Choose);
  // A bare number chooses by index; a quoted title leaves the index at -1.
  EXPECT_EQ(acts[1].index, 2);
  EXPECT_EQ(acts[2].title, "US Letter");
  EXPECT_EQ(acts[2].index, -1);
  EXPECT_EQ(acts[5].kind, K::Type);
  EXPECT_EQ(acts[5].text, "abc def");
  EXPECT_EQ(acts[6].target, "User Name");
  EXPECT_EQ(acts[6].range.location, 2);
  EXPECT_EQ(acts[6].range.length, 1);
  EXPECT_EQ(acts[6].text, "x;y");  // a separator inside quotes is text
  EXPECT_EQ(acts[8].clickCount, 2);
  EXPECT_EQ(acts[14].kind, K::Advance);
  EXPECT_DOUBLE_EQ(acts[14].seconds, 0.4);
}

TEST(ScriptText, RejectsMalformedActionsWithoutQueuingAny) {
  const char* bad[] = {
      "press",          "press a b",        "choose Paper",        "select M 1",       "select M a b",
      "type F 0 x abc", "type F -1 0 abc",  "answer 4",            "answer 0",         "advance -1",
      "advance soon",   "fly away",         "press \"unterminated", "step S sideways", "click T x",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    ScriptedInput s;
    std::string err;
    // The valid action in front shows that errors count actions from 1, and that it is not queued
    // when a later one is malformed.
    EXPECT_FALSE(s.enqueue(std::string("press OK; ") + text, &err));
    EXPECT_NE(err.find("action 2"), std::string::npos) << err;
    EXPECT_TRUE(s.empty());
  }
}

TEST_F(UiTest, ActionsWithoutAWindowFailVisibly) {
  ASSERT_TRUE(script().enqueue("press OK; advance 1"));
  double t = RunLoop::main().now();
  // The press fails for want of a window, so the run reports false, yet the advance after it still
  // moves the clock.
  EXPECT_FALSE(app().runScript());
  ASSERT_EQ(app().failures().size(), 1u);
  EXPECT_NE(app().failures()[0].find("press \"OK\""), std::string::npos);
  EXPECT_DOUBLE_EQ(RunLoop::main().now(), t + 1);  // the next action still ran
  app().clearFailures();
}
