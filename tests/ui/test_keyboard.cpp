// Events as a windowing backend delivers them: keys and pointer moves reach the field editor,
// the keyboard focus travels with Tab, controls answer the keyboard, and the pasteboard.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ui/button.h"
#include "ui/matrix.h"
#include "ui/pasteboard.h"
#include "ui/popup_button.h"
#include "ui/render.h"
#include "ui/run_loop.h"
#include "ui/scroll_view.h"
#include "ui/stepper.h"
#include "ui/text_field.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

// One key event carries one UTF-16 unit, so text is typed as one event per character. The window
// is left unset here: Form::send() or the caller fills it in before the event is sent.
Event key(char16_t c, uint32_t mods = 0) {
  Event e;
  e.type = Event::Type::KeyDown;
  e.characters = std::u16string(1, c);
  e.modifierFlags = mods;
  return e;
}

// p is in the coordinates of the window's content, the same as the frames of views added straight
// to it.
Event mouse(Event::Type type, Point p, int clicks = 1, uint32_t mods = 0) {
  Event e;
  e.type = type;
  e.location = p;
  e.clickCount = clicks;
  e.modifierFlags = mods;
  return e;
}

// A field that refuses letters and can refuse to end editing, logging each change it is asked.
class DigitField : public TextField {
 public:
  using TextField::TextField;
  std::vector<std::string> changes;
  bool refuseEnd = false;
  // Asked before the text changes. The range and the replacement are logged first, so refused
  // tries show up too, as "3,0:4x". One character that is no digit refuses the whole replacement;
  // a deletion replaces with nothing and passes.
  bool textViewShouldChangeTextInRange(FieldEditor*, cf::Range r, const cf::String* repl) override {
    changes.push_back(std::to_string(r.location) + "," + std::to_string(r.length) + ":" + repl->utf8());
    for (char c : repl->utf8())
      if (c < '0' || c > '9') return false;
    return true;
  }
  bool textShouldEndEditing(FieldEditor*) override { return !refuseEnd; }
};

// A window with two text fields, a check box and a button, the last two sending their actions to
// one recorder. Opening it puts the focus in name, so a test that wants to type into copies calls
// edit() first. From top to bottom and left to right the Tab order is name, copies, check, ok.
struct Form {
  cf::Ref<Window> window = cf::make<Window>(Rect{0, 0, 400, 200}, kTitledWindowMask);
  cf::Ref<TextField> name = cf::make<TextField>(Rect{10, 10, 200, 22});
  cf::Ref<DigitField> copies = cf::make<DigitField>(Rect{10, 40, 100, 22});
  cf::Ref<Button> check = cf::make<Button>(Rect{120, 40, 100, 22}, "Collate");
  cf::Ref<Button> ok = cf::make<Button>(Rect{300, 160, 80, 24}, "OK");
  Recorder target;
  Form() {
    target.answer("ok:");
    target.answer("check:");
    check->setButtonType(ButtonType::Switch);
    check->setTarget(&target);
    check->setAction("check:");
    ok->setTarget(&target);
    ok->setAction("ok:");
    // Added out of reading order: Tab follows the layout, not the tree.
    for (View* v : std::initializer_list<View*>{ok.get(), copies.get(), name.get(), check.get()})
      window->contentView()->addSubview(v);
    window->makeKeyAndOrderFront();
  }
  void send(const Event& e) {
    Event in = e;
    in.window = window.get();
    Application::shared().sendEvent(in);
  }
  // The field takes the focus with its text and the selection set.
  FieldEditor* edit(TextField* f, const char* text, cf::Range selection) {
    f->setStringValue(cf::str(text).get());
    EXPECT_TRUE(window->makeFirstResponder(f));
    // The field has its editor only while it is focused, so the editor is fetched after
    // makeFirstResponder() and the selection is set on it last.
    FieldEditor* e = f->currentEditor();
    e->setSelectedRange(selection);
    return e;
  }
};

std::string range(cf::Range r) { return std::to_string(r.location) + "," + std::to_string(r.length); }

}  // namespace

TEST_F(UiTest, EditingKeysMoveTheCaretSelectAndDeleteThroughTheFilter) {
  // Selections read as "location,length". Shift keeps the anchor and moves the other end: from 3,
  // two shift-lefts go to 1 and select "1,2"; from 2, right to 3 and then left to 2 and 1 crosses
  // the anchor and gives "1,1". The keys go to the digit field, so its filter decides on the typed
  // text: x is refused and 7 is taken.
  struct Case {
    const char* what;
    const char* text;
    cf::Range start;
    std::vector<Event> keys;
    const char* result;
    const char* selection;
  } cases[] = {
      {"left", "123456", {3, 0}, {key(keys::LeftArrow)}, "123456", "2,0"},
      {"shift-left twice", "123456", {3, 0}, {key(keys::LeftArrow, kShiftKeyMask), key(keys::LeftArrow, kShiftKeyMask)}, "123456", "1,2"},
      {"right collapses a selection to its end", "123456", {1, 2}, {key(keys::RightArrow)}, "123456", "3,0"},
      {"shift-right then shift-left back over the anchor", "123456", {2, 0},
       {key(keys::RightArrow, kShiftKeyMask), key(keys::LeftArrow, kShiftKeyMask), key(keys::LeftArrow, kShiftKeyMask)}, "123456", "1,1"},
      {"home and shift-end", "123456", {4, 0}, {key(keys::Home), key(keys::End, kShiftKeyMask)}, "123456", "0,6"},
      {"up and down go to the ends", "123456", {3, 0}, {key(keys::UpArrow), key(keys::DownArrow)}, "123456", "6,0"},
      {"forward delete", "123456", {2, 0}, {key(keys::DeleteForward)}, "12456", "2,0"},
      {"forward delete at the end", "123456", {6, 0}, {key(keys::DeleteForward)}, "123456", "6,0"},
      {"forward delete of a selection", "123456", {1, 3}, {key(keys::DeleteForward)}, "156", "1,0"},
      {"function and control keys are no text", "123456", {6, 0}, {key(0xF704), key(0x01), key(keys::Escape)}, "123456", "6,0"},
      {"the filter still refuses letters", "123456", {6, 0}, {key(u'x'), key(u'7')}, "1234567", "7,0"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    app().reset();
    Form f;
    FieldEditor* e = f.edit(f.copies.get(), c.text, c.start);
    for (const Event& k : c.keys) f.send(k);
    EXPECT_EQ(e->string()->utf8(), c.result);
    EXPECT_EQ(range(e->selectedRange()), c.selection);
  }

  // The caret steps over a surrogate pair as one character.
  app().reset();
  Form f;
  // The emoji takes two UTF-16 units, so the text is four long: a at 0, the pair at 1 and 2, b at
  // 3. Right goes 0, 1, 3, left goes back to 1, and the forward delete there removes both units at
  // once.
  FieldEditor* e = f.edit(f.name.get(), "a\U0001F600b", {0, 0});
  f.send(key(keys::RightArrow));
  f.send(key(keys::RightArrow));
  EXPECT_EQ(range(e->selectedRange()), "3,0");
  f.send(key(keys::LeftArrow));
  EXPECT_EQ(range(e->selectedRange()), "1,0");
  f.send(key(keys::DeleteForward));
  EXPECT_EQ(e->string()->utf8(), "ab");
  // Forward delete asks the filter with the range it removes.
  FieldEditor* d = f.edit(f.copies.get(), "123", {0, 0});
  f.copies->changes.clear();
  f.send(key(keys::DeleteForward));
  EXPECT_EQ(d->string()->utf8(), "23");
  EXPECT_EQ(f.copies->changes, (std::vector<std::string>{"0,1:"}));
}

TEST_F(UiTest, ClicksAndDragsPlaceTheCaretAndSelect) {
  Form f;
  f.name->setStringValue(cf::str("alpha beta").get());
  Rect r = f.name->frame();
  // The text starts 3 points into the field.
  auto at = [&](const char* head) { return Point{r.x + 3 + measureText(head, f.name->font()), r.y + 10}; };
  // The press puts the caret at 3, which becomes the anchor: dragging to 7 selects "3,4", and the
  // later shift-click at 1 extends from the same 3 to "1,2".
  f.send(mouse(Event::Type::MouseDown, at("alp")));
  FieldEditor* e = f.name->currentEditor();
  ASSERT_TRUE(e);
  EXPECT_EQ(range(e->selectedRange()), "3,0");
  f.send(mouse(Event::Type::MouseDragged, at("alpha b")));
  f.send(mouse(Event::Type::MouseUp, at("alpha b")));
  EXPECT_EQ(range(e->selectedRange()), "3,4");
  // A drag after the release goes nowhere.
  f.send(mouse(Event::Type::MouseDragged, at("a")));
  EXPECT_EQ(range(e->selectedRange()), "3,4");
  f.send(mouse(Event::Type::MouseDown, at("a"), 1, kShiftKeyMask));
  EXPECT_EQ(range(e->selectedRange()), "1,2");
  // The click count chooses the unit: two take the word under the pointer, beta at 6 with length
  // 4, and three take the whole ten-character text.
  f.send(mouse(Event::Type::MouseDown, at("alpha be"), 2));
  EXPECT_EQ(range(e->selectedRange()), "6,4");
  f.send(mouse(Event::Type::MouseDown, at("al"), 3));
  EXPECT_EQ(range(e->selectedRange()), "0,10");
  // Past the end: the caret goes to the end.
  f.send(mouse(Event::Type::MouseDown, {r.x + r.width - 2, r.y + 10}));
  EXPECT_EQ(range(e->selectedRange()), "10,0");
}

TEST_F(UiTest, AClickOnAControlCommitsTheEditFirstAndARefusalStopsIt) {
  Form f;
  f.edit(f.copies.get(), "12", {2, 0});
  // Leaves the 3 in the field editor only, so that the click has something to commit.
  f.send(key(u'3'));
  f.send(mouse(Event::Type::MouseDown, {130, 50}));  // the check box
  EXPECT_EQ(f.target.log, (std::vector<std::string>{"check:"}));
  // Read from the cell, because the field's own stringValue() also shows text that is still being
  // typed.
  EXPECT_EQ(f.copies->cell()->stringValue()->utf8(), "123");  // committed
  EXPECT_EQ(f.window->firstResponder(), f.copies.get());
  f.copies->refuseEnd = true;
  f.send(key(u'4'));
  f.send(mouse(Event::Type::MouseDown, {130, 50}));
  // The refused commit swallows the click: no second action is sent, and the box stays on from the
  // first one.
  EXPECT_EQ(f.target.log.size(), 1u);
  EXPECT_EQ(f.check->state(), kOnState);
}

TEST_F(UiTest, TabMovesTheFocusInReadingOrderAndControlsAnswerTheKeyboard) {
  Form f;
  auto focus = [&] { return dynamic_cast<View*>(f.window->firstResponder()); };
  // Opened, the window focuses its first field in Tab's order (not the button added first).
  EXPECT_EQ(focus(), f.name.get());
  EXPECT_EQ(range(f.name->currentEditor()->selectedRange()), "0,0");  // an empty field
  f.send(key(keys::Tab));
  EXPECT_EQ(focus(), f.copies.get());
  f.send(key(keys::Tab));
  EXPECT_EQ(focus(), f.check.get());
  f.send(key(keys::Space));
  EXPECT_EQ(f.check->state(), kOnState);
  f.send(key(keys::Tab));
  EXPECT_EQ(focus(), f.ok.get());
  f.send(key(keys::Tab));  // wraps
  EXPECT_EQ(focus(), f.name.get());
  f.send(key(keys::BackTab));
  EXPECT_EQ(focus(), f.ok.get());
  f.send(key(keys::Tab, kShiftKeyMask));
  EXPECT_EQ(focus(), f.check.get());
  EXPECT_EQ(f.target.log, (std::vector<std::string>{"check:"}));

  // Hidden and disabled views are passed over; a field refusing to end keeps the focus.
  f.check->setEnabled(false);
  f.ok->setHidden(true);
  f.edit(f.copies.get(), "5", {1, 0});
  // The check box is disabled and the button hidden, so the walk from copies skips both and wraps
  // round to name.
  f.send(key(keys::Tab));
  EXPECT_EQ(focus(), f.name.get());
  f.window->makeFirstResponder(f.copies.get());
  f.copies->refuseEnd = true;
  f.send(key(u'6'));  // an edit begun is asked before it ends
  f.send(key(keys::Tab));
  EXPECT_EQ(focus(), f.copies.get());
}

TEST_F(UiTest, MatricesSteppersAndPopUpsAnswerTheArrowKeys) {
  auto w = cf::make<Window>(Rect{0, 0, 400, 200}, kTitledWindowMask);
  // Row 1 of the three is disabled, so Down goes from 0 to 2 and Up from 2 to 0.
  auto m = cf::make<Matrix>(Rect{10, 10, 120, 60}, MatrixMode::Radio, 3, 1);
  m->cellAtRowColumn(1, 0)->setEnabled(false);
  m->selectCellAtRowColumn(0, 0);
  auto s = cf::make<Stepper>(Rect{150, 10, 20, 30});
  auto p = cf::make<PopUpButton>(Rect{200, 10, 150, 22});
  p->addItemsWithTitles({"A4", "Letter"});
  p->addSeparatorItem();
  p->addItemWithTitle("Legal");
  p->setAutoenablesItems(false);
  p->selectItemAtIndex(1);
  for (View* v : std::initializer_list<View*>{m.get(), s.get(), p.get()}) w->contentView()->addSubview(v);
  w->makeKeyAndOrderFront();
  auto send = [&](View* to, char16_t k) {
    ASSERT_TRUE(w->makeFirstResponder(to));
    Event e = key(k);
    e.window = w.get();
    app().sendEvent(e);
  };
  send(m.get(), keys::DownArrow);  // over the disabled cell
  EXPECT_EQ(m->selectedRow(), 2);
  send(m.get(), keys::DownArrow);  // at the edge: stays
  EXPECT_EQ(m->selectedRow(), 2);
  send(m.get(), keys::UpArrow);
  EXPECT_EQ(m->selectedRow(), 0);
  send(s.get(), keys::UpArrow);
  send(s.get(), keys::UpArrow);
  send(s.get(), keys::DownArrow);
  EXPECT_EQ(s->integerValue(), 1);
  // The items are A4 0, Letter 1, the separator 2 and Legal 3: Down goes from 1 to 3, and Up twice
  // goes by 1 to 0.
  send(p.get(), keys::DownArrow);  // over the separator
  EXPECT_EQ(p->indexOfSelectedItem(), 3);
  send(p.get(), keys::UpArrow);
  send(p.get(), keys::UpArrow);
  EXPECT_EQ(p->indexOfSelectedItem(), 0);
}

TEST_F(UiTest, CopyCutAndPasteGoThroughThePasteboardAndTheFilter) {
  Form f;
  // Selects "world". Copy leaves the text, cut takes the word out and leaves the caret at 6, and
  // two pastes there give 6 + 5 + 5 = 16 characters.
  FieldEditor* e = f.edit(f.name.get(), "hello world", {6, 5});
  ASSERT_TRUE(f.name->performAction("copy:", nullptr));
  EXPECT_EQ(Pasteboard::general().string(), "world");
  f.name->performAction("cut:", nullptr);
  EXPECT_EQ(e->string()->utf8(), "hello ");
  f.name->performAction("paste:", nullptr);
  f.name->performAction("paste:", nullptr);
  EXPECT_EQ(e->string()->utf8(), "hello worldworld");
  f.name->performAction("selectAll:", nullptr);
  EXPECT_EQ(range(e->selectedRange()), "0,16");

  // Pasted text meets the filter in one piece.
  FieldEditor* d = f.edit(f.copies.get(), "1", {1, 0});
  f.copies->changes.clear();
  Pasteboard::general().setString("23");
  // The insertion is asked for as "1,0:23" and leaves the caret at 3. The refused "4x" is then
  // asked for at 3 and loses its 4 as well, so the text stays 123.
  f.copies->performAction("paste:", nullptr);
  Pasteboard::general().setString("4x");
  f.copies->performAction("paste:", nullptr);
  EXPECT_EQ(d->string()->utf8(), "123");
  EXPECT_EQ(f.copies->changes, (std::vector<std::string>{"1,0:23", "3,0:4x"}));

  // A secure field gives nothing away.
  auto secret = cf::make<SecureTextField>(Rect{10, 80, 100, 22});
  f.window->contentView()->addSubview(secret.get());
  // The whole text is selected, so a copy or cut that worked would overwrite "kept" on the
  // pasteboard.
  FieldEditor* s = f.edit(secret.get(), "pin", {0, 3});
  Pasteboard::general().setString("kept");
  secret->performAction("copy:", nullptr);
  secret->performAction("cut:", nullptr);
  EXPECT_EQ(Pasteboard::general().string(), "kept");
  EXPECT_EQ(s->string()->utf8(), "pin");
}

TEST_F(UiTest, TheWheelScrollsTheScrollViewUnderThePointer) {
  auto w = cf::make<Window>(Rect{0, 0, 300, 300}, kTitledWindowMask);
  auto sv = cf::make<ScrollView>(Rect{10, 10, 117, 117});
  sv->setHasVerticalScroller(true);
  sv->setDocumentView(cf::make<View>(Rect{0, 0, 100, 400}).get());
  w->contentView()->addSubview(sv.get());
  w->makeKeyAndOrderFront();
  Event e = mouse(Event::Type::ScrollWheel, {50, 50});
  e.window = w.get();
  e.deltaY = 2;
  app().sendEvent(e);
  EXPECT_EQ(sv->documentVisibleRect().y, 2 * sv->lineScroll());
  e.deltaY = -100;  // clamped at the top
  app().sendEvent(e);
  EXPECT_EQ(sv->documentVisibleRect().y, 0);
  e.location = {200, 200};  // outside: nothing scrolls
  e.deltaY = 3;
  app().sendEvent(e);
  EXPECT_EQ(sv->documentVisibleRect().y, 0);
}

namespace {

// An event queue standing in for a windowing system's.
class FakeSource : public EventSource {
 public:
  // Atomic because wake() can be called from the worker thread while the main thread waits, and
  // the test reads the counts there.
  std::atomic<int> waits{0}, wakes{0}, dispatches{0};
  bool inputNext = false;
  bool dispatchPending() override {
    ++dispatches;
    // inputNext serves one pass only: it is reset as it is reported, so a second pass finds no
    // input.
    bool in = inputNext;
    inputNext = false;
    return in;
  }
  void waitAndDispatch(double seconds) override {
    ++waits;
    std::unique_lock lock(mu_);
    // The flag under the mutex keeps a wake that comes before the wait from being lost: the wait
    // then returns at once. Clearing it afterwards uses the wake up, so the next wait sleeps
    // again.
    cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return woken_; });
    woken_ = false;
  }
  void wake() override {
    ++wakes;
    std::lock_guard lock(mu_);
    woken_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool woken_ = false;
};

}  // namespace

TEST_F(UiTest, AnEventSourceIsServedEachPassAndWokenByRequests) {
  FakeSource source;
  RunLoop& rl = app().runLoop();
  // The loop works with this local object, so it is taken out again at the end of the test, before
  // source goes away.
  rl.setEventSource(&source);
  // Input from the source is progress: the pass answers that it did something.
  source.inputNext = true;
  EXPECT_TRUE(rl.runOnce(RunLoopMode::Default, false));
  EXPECT_FALSE(rl.runOnce(RunLoopMode::Default, false));
  // A worker's request wakes the source's wait.
  bool ran = false;
  std::thread worker([&] {
    // The delay gives the main thread time to enter the source's wait, which the counts below
    // check.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The request runs on the main thread, the same thread that polls ran, so ran needs no atomic.
    app().performOnMainThread([&] { ran = true; });
  });
  EXPECT_TRUE(rl.runUntil([&] { return ran; }, RunLoopMode::Default, 30));
  worker.join();
  EXPECT_GE(source.waits.load(), 1);
  EXPECT_GE(source.wakes.load(), 1);
  // A request already queued is never slept through.
  int before = source.waits.load();
  app().performOnMainThread([] {});
  // With a request queued the call returns without asking the source to wait, so the count of
  // waits stays the same.
  rl.waitForWork(30);
  EXPECT_EQ(source.waits.load(), before);
  rl.setEventSource(nullptr);
}

// A window that opens focuses its first field, so keys typed at once reach it: a sub-window
// opened by a scripted click and a sheet alike; an initial first responder wins, and a window
// of buttons only focuses none (no ring it did not show before).
TEST_F(UiTest, AnOpenedWindowTakesTypingAtOnce) {
  auto typeInto = [](Window* w, const char* text) {
    // Sends one key per char, which suits the ASCII digits used here.
    for (const char* c = text; *c; ++c) {
      Event e = key(char16_t(*c));
      e.window = w;
      Application::shared().sendEvent(e);
    }
  };
  auto makeSize = [](const char* first, const char* second) {
    auto w = cf::make<Window>(Rect{0, 0, 300, 120}, kTitledWindowMask);
    auto ok = cf::make<Button>(Rect{200, 80, 80, 24}, "OK");
    // The second field is added first but sits lower, at y 40 against 10, so finding the focus in
    // the first shows that layout decides and not the order of adding.
    auto a = cf::make<TextField>(Rect{10, 40, 100, 22});
    auto b = cf::make<TextField>(Rect{10, 10, 100, 22});
    a->setIdentifier(second);
    b->setIdentifier(first);
    for (View* v : std::initializer_list<View*>{ok.get(), a.get(), b.get()}) w->contentView()->addSubview(v);
    return w;
  };
  auto field = [](Window* w, const char* id) -> TextField* {
    for (auto& v : w->contentView()->subviews())
      if (v->identifier() == id) return as<TextField>(v.get());
    return nullptr;
  };

  auto main = cf::make<Window>(Rect{0, 0, 300, 100}, kTitledWindowMask);
  auto open = cf::make<Button>(Rect{10, 10, 120, 24}, "Custom");
  main->contentView()->addSubview(open.get());
  auto custom = makeSize("Width", "Height");
  Recorder r;
  std::string typed;
  r.registerAction("open:", [&](cf::Object*) { app().runModalForWindow(custom.get()); });
  open->setTarget(&r);
  open->setAction("open:");
  // Called during the modal run, once the press has used up the script. It types into whichever
  // window takes input, which has to be custom, reads the field back and ends the run; without
  // that stop the run would wait on.
  app().setScriptDrainedHandler([&] {
    typeInto(app().inputWindow(), "210");
    if (TextField* w = field(custom.get(), "Width")) typed = w->stringValue()->utf8();
    app().stopModalWithCode(kModalResponseOK);
  });
  main->makeKeyAndOrderFront();
  EXPECT_EQ(main->firstResponder(), nullptr) << "a button is focused only by Tab";
  ASSERT_TRUE(script().enqueue("press Custom"));
  // Turns the loop that plays the press. typed is filled inside the nested modal run, so it is set
  // by the time the press returns.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !typed.empty(); }));
  EXPECT_EQ(typed, "210");

  // A sheet focuses its own first field; an initial first responder wins over the loop's order.
  auto sheet = makeSize("Width", "Height");
  main->makeKeyAndOrderFront();
  main->beginSheet(sheet.get());
  typeInto(sheet.get(), "297");
  EXPECT_EQ(field(sheet.get(), "Width")->stringValue()->utf8(), "297");
  main->endSheet(sheet.get(), 0);

  auto chosen = makeSize("Width", "Height");
  // Height is second by layout, so finding the focus there shows that the explicit choice came
  // first.
  chosen->setInitialFirstResponder(field(chosen.get(), "Height"));
  chosen->makeKeyAndOrderFront();
  EXPECT_EQ(chosen->firstResponder(), field(chosen.get(), "Height"));
  app().clearFailures();
}
