// Scripted user input: a queue of user actions that the run loop delivers one per pass, through
// the same paths a user's events take (performClick, chooseItemAtIndex, the field editor and its
// delegates, key equivalents). Actions find their control in the window that takes input now
// (Application::inputWindow) by identifier, title or "#tag"; an action that cannot reach its
// control (missing, disabled, hidden, under a modal run) is dropped and recorded as a failure.
// Choosing, toggling or selecting a disabled item, cell or control is the user's attempt at it:
// nothing changes, the control posts its disabled-choice notification (control.h) and the action
// counts as delivered.
//
// Text form, actions separated by ";" or new lines; a name with spaces is written in double
// quotes, a range as LOCATION LENGTH:
//   press NAME                  click a button (or a window's close button: "press close")
//   choose POPUP INDEX|TITLE    choose a pop-up's item
//   toggle NAME                 click a check box
//   select MATRIX ROW COLUMN    click a radio cell
//   type FIELD LOC LEN TEXT     select the range, then type TEXT key by key
//   paste FIELD LOC LEN TEXT    select the range, then paste TEXT at once
//   step STEPPER up|down        click a stepper's arrow
//   click TABLE ROW [COUNT]     click (COUNT 2: double-click) a row
//   answer N                    press the N-th button (1..3) of the front alert or sheet
//   return | escape             press the key in the input window
//   arrow up|down|left|right    press an arrow key in the input window (its first responder)
//   activate | deactivate       the application gains or loses the user's focus
//   advance SECONDS             move the manual clock
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "cf/string.h"

namespace ui {

class Window;

struct InputAction {
  enum class Kind {
    Press, Choose, Toggle, Select, Type, Paste, Step, Click, Answer, Return, Escape,
    Activate, Deactivate, Advance, Arrow,
  };
  Kind kind = Kind::Press;
  std::string target;       // identifier, title or #tag
  std::string title;        // choose by title
  int64_t index = -1;       // choose by index, answer, step (+1 up / -1 down), arrow (0 up, 1 down, 2 left, 3 right)
  int64_t row = 0, column = 0;
  int32_t clickCount = 1;
  cf::Range range{};
  std::string text;
  double seconds = 0;

  std::string describe() const;
};

// The text form above, one action a line, for help texts.
extern const char* const kScriptedInputSyntax;

// Main thread only.
class ScriptedInput {
 public:
  void push(InputAction a);
  void press(std::string name);
  void choose(std::string popup, int64_t index);
  void chooseTitle(std::string popup, std::string title);
  void toggle(std::string name);
  void select(std::string matrix, int64_t row, int64_t column);
  void type(std::string field, cf::Range range, std::string text);
  void paste(std::string field, cf::Range range, std::string text);
  void step(std::string stepper, bool up);
  void click(std::string table, int64_t row, int32_t clickCount = 1);
  void answer(int n);
  void pressReturn();
  void pressEscape();
  // The key's character: keys::UpArrow, DownArrow, LeftArrow or RightArrow.
  void pressArrow(char16_t key);
  void activate();
  void deactivate();
  void advance(double seconds);

  // Parses the text form; false with a message naming the bad action (nothing is queued).
  static bool parse(std::string_view text, std::vector<InputAction>& out, std::string* error);
  bool enqueue(std::string_view text, std::string* error = nullptr);

  bool empty() const { return queue_.empty(); }
  size_t pending() const { return queue_.size(); }
  void clear() { queue_.clear(); }
  // Delivers the next action; false when none was queued. A failed action is recorded with the
  // application and answers true (it was consumed).
  bool deliverNext();
  int64_t delivered() const { return delivered_; }

  // Performs one action now (main thread); false with a reason when it could not reach its
  // control.
  static bool perform(const InputAction& a, std::string* why);

 private:
  std::deque<InputAction> queue_;
  int64_t delivered_ = 0;
};

}  // namespace ui
