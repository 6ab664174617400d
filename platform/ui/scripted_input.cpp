/*
 * Turns scripted user actions into control calls and key events against the running application.
 * Actions reach one queue through the builder methods or through enqueue, which parses text first;
 * deliverNext takes one from the front and gives it to perform. The target name is resolved only
 * then, in the window that takes input at that moment, so an action may name a control that
 * appears after it was queued. When perform cannot carry an action out it returns false, and
 * deliverNext records the reason it left with the application and goes on.
 */
#include "ui/scripted_input.h"
#include "ui/keep_alive.h"

#include <cstdlib>

#include "ui/application.h"
#include "ui/matrix.h"
#include "ui/popup_button.h"
#include "ui/stepper.h"
#include "ui/table_view.h"
#include "ui/text_field.h"

namespace ui {

using K = InputAction::Kind;

std::string InputAction::describe() const {
  // Indexed by the numeric value of Kind, so the order here must match the enum exactly: Arrow is
  // last in both, and index 14 gives "arrow". A new Kind without a name here would read past the
  // end of the array.
  static const char* names[] = {"press", "choose", "toggle", "select", "type", "paste", "step",
                                "click", "answer", "return", "escape", "activate", "deactivate", "advance", "arrow"};
  std::string s = names[static_cast<int>(kind)];
  if (!target.empty()) s += " \"" + target + "\"";
  return s;
}

void ScriptedInput::push(InputAction a) { queue_.push_back(std::move(a)); }
static InputAction act(K kind, std::string target = {}) {
  InputAction a;
  a.kind = kind;
  a.target = std::move(target);
  return a;
}

void ScriptedInput::press(std::string n) { push(act(K::Press, std::move(n))); }
void ScriptedInput::choose(std::string p, int64_t i) {
  auto a = act(K::Choose, std::move(p));
  a.index = i;
  push(std::move(a));
}
// Leaves index at its default of -1. A non-empty title is what makes perform look the item up by
// title instead of using the index.
void ScriptedInput::chooseTitle(std::string p, std::string t) {
  auto a = act(K::Choose, std::move(p));
  a.title = std::move(t);
  push(std::move(a));
}
void ScriptedInput::toggle(std::string n) { push(act(K::Toggle, std::move(n))); }
void ScriptedInput::select(std::string m, int64_t r, int64_t c) {
  auto a = act(K::Select, std::move(m));
  a.row = r;
  a.column = c;
  push(std::move(a));
}
void ScriptedInput::type(std::string f, cf::Range r, std::string t) {
  auto a = act(K::Type, std::move(f));
  a.range = r;
  a.text = std::move(t);
  push(std::move(a));
}
void ScriptedInput::paste(std::string f, cf::Range r, std::string t) {
  auto a = act(K::Paste, std::move(f));
  a.range = r;
  a.text = std::move(t);
  push(std::move(a));
}
void ScriptedInput::step(std::string s, bool up) {
  auto a = act(K::Step, std::move(s));
  // perform looks only at the sign, so the amount of one step is up to the stepper.
  a.index = up ? 1 : -1;
  push(std::move(a));
}
void ScriptedInput::click(std::string t, int64_t row, int32_t n) {
  auto a = act(K::Click, std::move(t));
  a.row = row;
  a.clickCount = n;
  push(std::move(a));
}
void ScriptedInput::answer(int n) {
  auto a = act(K::Answer);
  a.index = n;
  push(std::move(a));
}
void ScriptedInput::pressReturn() { push(act(K::Return)); }
void ScriptedInput::pressEscape() { push(act(K::Escape)); }
void ScriptedInput::pressArrow(char16_t key) {
  auto a = act(K::Arrow);
  // Stores the offset from UpArrow (0 up, 1 down, 2 left, 3 right), which perform adds back to get
  // the character. This relies on the four key constants being consecutive in that order. A
  // character outside the range becomes 0, the up arrow.
  a.index = key >= keys::UpArrow && key <= keys::RightArrow ? key - keys::UpArrow : 0;
  push(std::move(a));
}
void ScriptedInput::activate() { push(act(K::Activate)); }
void ScriptedInput::deactivate() { push(act(K::Deactivate)); }
void ScriptedInput::advance(double s) {
  auto a = act(K::Advance);
  a.seconds = s;
  push(std::move(a));
}

// ---- text form

namespace {

// Splits one action into words; "..." keeps spaces and \" \\ escapes.
bool words(std::string_view s, std::vector<std::string>& out, std::string& err) {
  // A quoted word ends at its closing quote even when no space follows, so "a"b gives the two
  // words a and b. A pair of quotes with nothing between them still adds an empty word, which
  // counts as an argument.
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    std::string w;
    if (s[i] == '"') {
      ++i;
      bool closed = false;
      while (i < s.size()) {
        char c = s[i++];
        // The character after a backslash is taken as it is, so an escaped quote does not close
        // the word. Outside quotes a backslash is an ordinary character.
        if (c == '\\' && i < s.size()) w += s[i++];
        else if (c == '"') { closed = true; break; }
        else w += c;
      }
      if (!closed) {
        err = "unterminated quote";
        return false;
      }
    } else {
      while (i < s.size() && s[i] != ' ' && s[i] != '\t') w += s[i++];
    }
    out.push_back(std::move(w));
  }
  return true;
}

// Accepts a string only if the whole of it is a decimal number: "12" gives 12, while "12a" stops
// at the a and fails. The empty string is refused up front because strtoll would leave end on the
// terminator and it would pass as 0. v keeps its old value on failure, and numbers beyond the
// range come out as the nearest limit.
bool integer(const std::string& s, int64_t& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  long long x = std::strtoll(s.c_str(), &end, 10);
  if (*end) return false;
  v = x;
  return true;
}

// The rest of the words from i joined by one space (the text of type and paste).
std::string rest(const std::vector<std::string>& w, size_t i) {
  // Runs of spaces between unquoted words are already lost here, so a   b becomes "a b". Text
  // whose spacing matters has to be quoted as one word.
  std::string s;
  for (; i < w.size(); ++i) {
    if (!s.empty()) s += ' ';
    s += w[i];
  }
  return s;
}

}  // namespace

// Help text only: parse does not read it, so a verb added or changed there has to be changed here
// by hand, and in the header's description too.
const char* const kScriptedInputSyntax =
    "  press NAME                  click a button (or a window's close button: \"press close\")\n"
    "  choose POPUP INDEX|TITLE    choose a pop-up's item\n"
    "  toggle NAME                 click a check box\n"
    "  select MATRIX ROW COLUMN    click a radio cell\n"
    "  type FIELD LOC LEN TEXT     select the range, then type TEXT key by key\n"
    "  paste FIELD LOC LEN TEXT    select the range, then paste TEXT at once\n"
    "  step STEPPER up|down        click a stepper's arrow\n"
    "  click TABLE ROW [COUNT]     click (COUNT 2: double-click) a row\n"
    "  answer N                    press the N-th button (1..3) of the front alert or sheet\n"
    "  return | escape             press the key in the input window\n"
    "  arrow up|down|left|right    press an arrow key in the input window (its first responder)\n"
    "  activate | deactivate       the application gains or loses the user's focus\n"
    "  advance SECONDS             move the manual clock\n";

// Collects into a local list and appends to out only after the last action has parsed, so one bad
// action leaves out untouched. The number in the message counts segments, empty ones included: in
// "press A;;bad" the bad action is reported as action 3.
bool ScriptedInput::parse(std::string_view text, std::vector<InputAction>& out, std::string* error) {
  std::vector<InputAction> acts;
  size_t start = 0, n = 0;
  auto fail = [&](const std::string& why, std::string_view what) {
    if (error) *error = "action " + std::to_string(n) + " \"" + std::string(what) + "\": " + why;
    return false;
  };
  // An empty text or a trailing separator gives one empty segment, which is skipped, so both parse
  // successfully.
  while (start <= text.size()) {
    // Separators inside quotes do not end an action.
    size_t end = start;
    bool quoted = false;
    while (end < text.size() && (quoted || (text[end] != ';' && text[end] != '\n'))) {
      // Steps over an escaped character so that \" inside quotes does not flip the quoted state.
      // With a quote left open the segment runs to the end of the text, and words then reports it
      // as unterminated.
      if (text[end] == '\\' && quoted && end + 1 < text.size()) ++end;
      else if (text[end] == '"') quoted = !quoted;
      ++end;
    }
    std::string_view one = text.substr(start, end - start);
    start = end + 1;
    std::vector<std::string> w;
    std::string err;
    ++n;
    if (!words(one, w, err)) return fail(err, one);
    if (w.empty()) {
      if (end >= text.size()) break;
      continue;
    }
    InputAction a;
    const std::string& verb = w[0];
    auto need = [&](size_t k) { return w.size() >= k; };
    int64_t x = 0, y = 0;
    // Each branch tests the verb together with the number and form of its arguments, and the
    // integer calls fill x and y as part of the test. A known verb with wrong arguments therefore
    // matches no branch and ends in the error at the bottom.
    if (verb == "press" && w.size() == 2) {
      a.kind = K::Press;
      a.target = w[1];
    } else if (verb == "choose" && w.size() >= 3) {
      a.kind = K::Choose;
      a.target = w[1];
      // A single numeric word is an index, anything else a title: "choose Size 12" takes index 12,
      // "choose Size 12 pt" the title "12 pt". Quotes are gone by now, so an item titled just "12"
      // can be named only through chooseTitle.
      if (w.size() == 3 && integer(w[2], x)) a.index = x;
      else a.title = rest(w, 2);
    } else if (verb == "toggle" && w.size() == 2) {
      a.kind = K::Toggle;
      a.target = w[1];
    } else if (verb == "select" && w.size() == 4 && integer(w[2], x) && integer(w[3], y)) {
      a.kind = K::Select;
      a.target = w[1];
      a.row = x;
      a.column = y;
    } else if ((verb == "type" || verb == "paste") && need(4) && integer(w[2], x) && integer(w[3], y) && x >= 0 && y >= 0) {
      a.kind = verb == "type" ? K::Type : K::Paste;
      a.target = w[1];
      a.range = {x, y};
      // Empty when LEN is the last word, since need(4) does not ask for a TEXT.
      a.text = rest(w, 4);
    } else if (verb == "step" && w.size() == 3 && (w[2] == "up" || w[2] == "down")) {
      a.kind = K::Step;
      a.target = w[1];
      a.index = w[2] == "up" ? 1 : -1;
    } else if (verb == "click" && (w.size() == 3 || w.size() == 4) && integer(w[2], x) &&
               (w.size() == 3 || integer(w[3], y))) {
      a.kind = K::Click;
      a.target = w[1];
      a.row = x;
      // A count outside 1 to 3 is pulled to the nearer end rather than refused: 0 becomes 1 and 5
      // becomes 3.
      a.clickCount = w.size() == 4 ? static_cast<int32_t>(std::clamp<int64_t>(y, 1, 3)) : 1;
    } else if (verb == "answer" && w.size() == 2 && integer(w[1], x) && x >= 1 && x <= 3) {
      a.kind = K::Answer;
      a.index = x;
    } else if (verb == "return" && w.size() == 1) {
      a.kind = K::Return;
    } else if (verb == "escape" && w.size() == 1) {
      a.kind = K::Escape;
    } else if (verb == "arrow" && w.size() == 2 && (w[1] == "up" || w[1] == "down" || w[1] == "left" || w[1] == "right")) {
      a.kind = K::Arrow;
      a.index = w[1] == "up" ? 0 : w[1] == "down" ? 1 : w[1] == "left" ? 2 : 3;
    } else if (verb == "activate" && w.size() == 1) {
      a.kind = K::Activate;
    } else if (verb == "deactivate" && w.size() == 1) {
      a.kind = K::Deactivate;
    } else if (verb == "advance" && w.size() == 2) {
      char* e = nullptr;
      a.seconds = std::strtod(w[1].c_str(), &e);
      // Written as !(seconds >= 0) so that NaN, which strtod accepts and which compares false with
      // everything, is refused along with negative numbers.
      if (*e || !(a.seconds >= 0) || a.seconds > 1e9) return fail("bad number of seconds", one);
      a.kind = K::Advance;
    } else {
      return fail("unknown action or wrong arguments", one);
    }
    acts.push_back(std::move(a));
    if (end >= text.size()) break;
  }
  out.insert(out.end(), acts.begin(), acts.end());
  return true;
}

bool ScriptedInput::enqueue(std::string_view text, std::string* error) {
  std::vector<InputAction> acts;
  if (!parse(text, acts, error)) return false;
  for (auto& a : acts) push(std::move(a));
  return true;
}

// ---- delivery

namespace {

// Searches depth first, a view before its subviews, and returns the first match. A view that fails
// the type test is passed over even if its identifier matches, but its subviews are still
// searched. "#7" matches a view whose tag is 7 as well as one whose identifier is literally "#7".
View* findIn(View* v, const std::string& name, const std::function<bool(View*)>& fits) {
  if (!v) return nullptr;
  if (fits(v)) {
    if (v->identifier() == name) return v;
    if (name.size() > 1 && name[0] == '#') {
      int64_t t = 0;
      if (integer(name.substr(1), t) && v->tag() == t) return v;
    }
  }
  for (auto& s : v->subviews())
    if (View* f = findIn(s.get(), name, fits)) return f;
  return nullptr;
}

// Matches what the user can read: a button's title or a text field's placeholder. Pop-ups are left
// out, so they are found by identifier or tag only.
View* findByTitle(View* v, const std::string& name, const std::function<bool(View*)>& fits) {
  if (!v) return nullptr;
  if (fits(v)) {
    if (auto* b = as<Button>(v); b && !as<PopUpButton>(v) && b->title() == name) return v;
    if (auto* f = as<TextField>(v); f && f->placeholderString() == name) return v;
  }
  for (auto& s : v->subviews())
    if (View* f = findByTitle(s.get(), name, fits)) return f;
  return nullptr;
}

// Makes two full passes, so an identifier or tag anywhere in the window wins over a title, even
// one that comes earlier in the tree.
template <class T>
T* find(Window* w, const std::string& name, std::string* why) {
  auto fits = [](View* v) { return as<T>(v) != nullptr; };
  View* v = findIn(w->contentView(), name, fits);
  if (!v) v = findByTitle(w->contentView(), name, fits);
  if (!v && why) *why = "no such control \"" + name + "\" in window \"" + w->title() + "\"";
  return as<T>(v);
}

// Writes the reason without testing the pointer, so why must not be null; perform replaces a null
// one with a local string before it gets here.
bool usable(View* v, std::string* why) {
  if (v->isHiddenOrHasHiddenAncestor()) {
    *why = "control \"" + v->identifier() + "\" is hidden";
    return false;
  }
  if (!v->isEnabled()) {
    *why = "control \"" + v->identifier() + "\" is disabled";
    return false;
  }
  return true;
}

// Collects the buttons in tree order, which gives them their numbers for Answer. A hidden view
// drops out with its whole subtree, and check boxes, radio buttons and pop-ups are not counted.
// Disabled buttons are, so disabling one does not renumber the others.
void pushButtons(View* v, std::vector<Button*>& out) {
  if (!v || v->isHidden()) return;
  if (auto* b = as<Button>(v); b && !as<PopUpButton>(v) && b->buttonType() != ButtonType::Switch &&
                                b->buttonType() != ButtonType::Radio)
    out.push_back(b);
  for (auto& s : v->subviews()) pushButtons(s.get(), out);
}

void key(Window* w, char16_t c) {
  Event e;
  e.type = Event::Type::KeyDown;
  e.characters = std::u16string(1, c);
  e.window = w;
  Application::shared().sendEvent(e);
}

// Typing goes key by key, a surrogate pair being one key.
std::vector<std::u16string> keystrokes(const std::string& text) {
  std::u16string u = cf::toUTF16(text);
  std::vector<std::u16string> out;
  for (size_t i = 0; i < u.size(); ++i) {
    // A high surrogate takes the next unit with it: U+1F600 is D83D DE00 in UTF-16 and becomes one
    // entry of two units, with the extra ++i skipping the second. One at the very end of the text
    // stands alone.
    if (u[i] >= 0xD800 && u[i] <= 0xDBFF && i + 1 < u.size()) {
      out.push_back(u.substr(i, 2));
      ++i;
    } else {
      out.push_back(u.substr(i, 1));
    }
  }
  return out;
}

}  // namespace

bool ScriptedInput::perform(const InputAction& a, std::string* why) {
  auto& app = Application::shared();
  std::string dummy;
  if (!why) why = &dummy;
  // These three act on the application itself and are handled before the window lookup, so they
  // work even when no window takes input.
  switch (a.kind) {
    case K::Activate:
      app.activateIgnoringOtherApps(true);
      return true;
    case K::Deactivate:
      app.deactivate();
      return true;
    case K::Advance:
      app.runLoop().advance(a.seconds);
      return true;
    default:
      break;
  }
  Window* w = app.inputWindow();
  if (!w) {
    *why = "no window takes input";
    return false;
  }
  // Held for the rest of the call because the handlers an action sets off may close the window
  // while w is still in use, for instance between two typed keys.
  auto keepW = detail::hold(w);
  switch (a.kind) {
    case K::Press:
    case K::Toggle: {
      // For Press these three names are reserved for the window's own buttons and are tested
      // first, so a content button called "close" is not reached by that name. This path does not
      // end a running edit.
      if (a.kind == K::Press && (a.target == "close" || a.target == "miniaturize" || a.target == "zoom")) {
        Button* b = w->standardWindowButton(a.target == "close" ? WindowButton::Close
                                            : a.target == "zoom" ? WindowButton::Zoom
                                                                 : WindowButton::Miniaturize);
        if (!b || !usable(b, why)) return false;
        return b->performClick();
      }
      Button* b = find<Button>(w, a.target, why);
      if (!b) return false;
      if (a.kind == K::Toggle && b->buttonType() != ButtonType::Switch) {
        *why = "\"" + a.target + "\" is not a check box";
        return false;
      }
      // Toggling a disabled check box is the user's click on it: refused, and said so.
      if (a.kind == K::Toggle && !b->isHiddenOrHasHiddenAncestor() && !b->isEnabled()) {
        auto keep = detail::hold(b);
        b->performClick();
        return true;
      }
      if (!usable(b, why)) return false;
      // A click takes the keyboard focus from a field, committing its edit first.
      if (!w->endEditing()) {
        *why = "the field being edited refused to end editing";
        return false;
      }
      // The button's action may remove it from the window, so it is kept alive until performClick
      // has returned.
      auto keep = detail::hold(b);
      return b->performClick();
    }
    case K::Choose: {
      auto* p = find<PopUpButton>(w, a.target, why);
      if (!p) return false;
      int64_t i = a.title.empty() ? a.index : p->indexOfItemWithTitle(a.title);
      auto keep = detail::hold(p);
      bool refused = false;
      // Choosing from a disabled pop-up reaches it as the user's click does, without ending an edit.
      if (!p->isHiddenOrHasHiddenAncestor() && !p->isEnabled()) {
        p->chooseItemAtIndex(i, &refused);
        return true;
      }
      if (!usable(p, why)) return false;
      if (!w->endEditing()) {
        *why = "the field being edited refused to end editing";
        return false;
      }
      // A false result alone is not a failure: if refused was set, the choice reached the pop-up
      // and was turned down there, which counts as delivered. Only an item that could not be
      // reached at all gives a reason.
      if (!p->chooseItemAtIndex(i, &refused) && !refused) {
        *why = "item " + (a.title.empty() ? std::to_string(a.index) : "\"" + a.title + "\"") + " of \"" + a.target +
               "\" cannot be chosen (missing, separator or hidden)";
        return false;
      }
      return true;
    }
    case K::Select: {
      auto* m = find<Matrix>(w, a.target, why);
      if (!m) return false;
      auto keep = detail::hold(m);
      bool refused = false;
      // A disabled matrix is reached as the user's click reaches it, without ending an edit.
      const bool disabled = !m->isHiddenOrHasHiddenAncestor() && !m->isEnabled();
      if (!disabled && (!usable(m, why) || !w->endEditing())) return false;
      // Follows the same rule as Choose: a refused cell counts as delivered, and only a missing
      // one is an error.
      if (!m->clickCellAtRowColumn(a.row, a.column, &refused) && !refused) {
        *why = "cell " + std::to_string(a.row) + "," + std::to_string(a.column) + " of \"" + a.target +
               "\" is missing";
        return false;
      }
      return true;
    }
    case K::Step: {
      auto* s = find<Stepper>(w, a.target, why);
      if (!s || !usable(s, why)) return false;
      return a.index > 0 ? s->stepUp() : s->stepDown();
    }
    case K::Click: {
      auto* t = find<TableView>(w, a.target, why);
      if (!t || !usable(t, why)) return false;
      auto keep = detail::hold(t);
      // Sends the whole series a user's multiple click produces: a count of 2 calls clickRow with
      // 1 and then with 2. The table is held above because the handler of the first click may
      // remove it.
      for (int32_t i = 1; i <= a.clickCount; ++i) t->clickRow(a.row, 0, i);
      return true;
    }
    case K::Type:
    case K::Paste: {
      auto* f = find<TextField>(w, a.target, why);
      if (!f || !usable(f, why)) return false;
      if (!f->isEditable()) {
        *why = "field \"" + a.target + "\" is not editable";
        return false;
      }
      auto keep = detail::hold(f);
      // Focus has to come before the editor is asked for below, since a field that is not being
      // edited has none.
      if (w->firstResponder() != f && !w->makeFirstResponder(f)) {
        *why = "field \"" + a.target + "\" cannot take the keyboard focus";
        return false;
      }
      FieldEditor* e = f->currentEditor();
      if (!e) {
        *why = "field \"" + a.target + "\" is not being edited";
        return false;
      }
      // The selection is set first so that the text replaces it: location 0 and length 3 overwrite
      // the first three characters, and length 0 inserts without replacing.
      e->setSelectedRange(a.range);
      if (a.kind == K::Paste) {
        e->insertText(cf::str(a.text).get());
      } else {
        // Each keystroke is an event of its own sent through the application, so "abc" arrives as
        // three key-downs, where a paste is a single insertion.
        for (auto& k : keystrokes(a.text)) {
          Event ev;
          ev.type = Event::Type::KeyDown;
          ev.characters = k;
          ev.window = w;
          app.sendEvent(ev);
        }
      }
      return true;
    }
    case K::Answer: {
      std::vector<Button*> buttons;
      // A button with the identifier "AlertButtonN" is taken wherever it sits in the tree. The
      // list is padded so that it lands in the N-th place: for 2 it is {nullptr, b}, and the
      // lookup below reads entry 1. Without such a button, N counts the visible push buttons in
      // tree order.
      if (auto* b = as<Button>(w->contentView() ? w->contentView()->viewWithIdentifier("AlertButton" + std::to_string(a.index)) : nullptr)) {
        buttons.assign(static_cast<size_t>(a.index), nullptr);
        buttons.back() = b;
      } else {
        pushButtons(w->contentView(), buttons);
      }
      if (a.index < 1 || a.index > static_cast<int64_t>(buttons.size())) {
        *why = "window \"" + w->title() + "\" has no button " + std::to_string(a.index);
        return false;
      }
      Button* b = buttons[static_cast<size_t>(a.index - 1)];
      if (!usable(b, why)) return false;
      auto keep = detail::hold(b);
      return b->performClick();
    }
    case K::Return:
      key(w, keys::Return);
      return true;
    case K::Escape:
      key(w, keys::Escape);
      return true;
    case K::Arrow:
      // Reverses the mapping in pressArrow: 2 gives LeftArrow. The clamp keeps an action built by
      // hand within the four arrow keys, its default index of -1 becoming up.
      key(w, static_cast<char16_t>(keys::UpArrow + std::clamp<int64_t>(a.index, 0, 3)));
      return true;
    default:
      return false;
  }
}

// The action is moved out and removed before it is performed, because its handlers may push to
// this queue or deliver from it, and the front would then no longer be this action. delivered_
// counts failed actions as well.
bool ScriptedInput::deliverNext() {
  if (queue_.empty()) return false;
  InputAction a = std::move(queue_.front());
  queue_.pop_front();
  ++delivered_;
  std::string why;
  if (!perform(a, &why)) Application::shared().recordFailure("scripted " + a.describe() + ": " + why);
  return true;
}

}  // namespace ui
