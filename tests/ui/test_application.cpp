/*
 * Drives the application object through modal runs, alerts, sheets, key and main window changes,
 * window levels and backend events, with scripted input in place of a user. A test queues steps
 * with script(), then a modal run, an alert or runScript() works them off. The buttons they hit
 * send actions to a Recorder, whose handlers often stop the run with the code the test checks.
 * Failures are kept in app() beside the result, so a test that provokes one on purpose clears the
 * list afterwards, and a test that loops over cases calls reset() before each case.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "ui/alert.h"
#include "ui/button.h"
#include "ui/text_field.h"
#include "ui/timer.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

// OK answers Return with okAction and Cancel answers Escape with "cancel:", both sent to the same
// target. OK is added first, and a test below finds it as subview 0, so the order of the two
// addSubview calls matters. Callers declare the Recorder before the dialog, so it is still there
// when the dialog is destroyed.
cf::Ref<Window> makeDialog(const char* title, Responder* target, const char* okAction = "ok:") {
  auto w = cf::make<Window>(Rect{0, 0, 300, 120}, kTitledWindowMask | kClosableWindowMask);
  w->setTitle(title);
  auto ok = cf::make<Button>(Rect{200, 80, 80, 24}, "OK");
  ok->setKeyEquivalent("\r");
  ok->setTarget(target);
  ok->setAction(okAction);
  w->contentView()->addSubview(ok.get());
  auto cancel = cf::make<Button>(Rect{110, 80, 80, 24}, "Cancel");
  cancel->setKeyEquivalent("\x1b");
  cancel->setTarget(target);
  cancel->setAction("cancel:");
  w->contentView()->addSubview(cancel.get());
  return w;
}

}  // namespace

TEST_F(UiTest, ModalRunTakesScriptedInputAndNests) {
  Recorder r;
  auto outer = makeDialog("Outer", &r, "openInner:");
  auto inner = makeDialog("Inner", &r);
  int64_t innerCode = 0;
  // The inner run blocks inside the outer button's action. The step "press OK" therefore returns
  // only after the escape has ended the inner run, and innerCode is set before the outer run takes
  // its next step.
  r.registerAction("openInner:", [&](cf::Object*) { innerCode = app().runModalForWindow(inner.get()); });
  r.registerAction("ok:", [&](cf::Object*) { app().stopModalWithCode(kModalResponseOK); });
  r.registerAction("cancel:", [&](cf::Object*) { app().stopModalWithCode(kModalResponseCancel); });
  // The inner run takes "escape"; "press Cancel" then goes to the outer window again.
  ASSERT_TRUE(script().enqueue("press OK; escape; press Cancel"));
  int64_t outerCode = app().runModalForWindow(outer.get());
  EXPECT_EQ(innerCode, kModalResponseCancel);
  EXPECT_EQ(outerCode, kModalResponseCancel);
  EXPECT_TRUE(app().failures().empty()) << failureText();
  EXPECT_FALSE(app().isInModalRun());
}

// A run whose script ran out hands over once, with its window still in front, to whoever asked;
// the handler's own input then ends the run without waiting for the reaper.
TEST_F(UiTest, ModalRunWithAnEmptyScriptCallsTheDrainedHandlerOnce) {
  // The timeout bounds the first run too, but a reaped run answers Abort, so the Cancel expected
  // below can only come from the handler's Escape.
  app().setReaperTimeout(0.5);
  Recorder r;
  auto w = makeDialog("Account", &r);
  r.registerAction("cancel:", [&](cf::Object*) { app().stopModalWithCode(kModalResponseCancel); });
  int calls = 0;
  Window* front = nullptr;
  app().setScriptDrainedHandler([&] {
    ++calls;
    front = app().orderedWindows().empty() ? nullptr : app().orderedWindows().front();
    script().pressEscape();
  });
  EXPECT_EQ(app().runModalForWindow(w.get()), kModalResponseCancel);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(front, w.get());
  // Dropped after its call: the next quiet run is reaped as before.
  EXPECT_EQ(app().runModalForWindow(w.get()), kModalResponseAbort);
  EXPECT_EQ(calls, 1);
  app().clearFailures();
}

TEST_F(UiTest, ModalRunIgnoresInputForOtherWindows) {
  Recorder r;
  r.answer("ok:");
  r.answer("cancel:");
  auto behind = makeDialog("Behind", &r);
  behind->contentView()->subviews()[0]->setIdentifier("BehindOK");
  behind->makeKeyAndOrderFront();
  auto modal = makeDialog("Modal", &r);
  // Replaces the plain answer, so Escape ends the run and leaves r.log untouched. The log then
  // stays empty unless an OK button fires.
  r.registerAction("cancel:", [&](cf::Object*) { app().abortModal(); });
  script().press("BehindOK");
  script().pressEscape();
  // The failed press does not stop the script, so Escape still reaches the modal window. The
  // single failure below also tells this Abort from a reaped run, which would add a failure of its
  // own.
  EXPECT_EQ(app().runModalForWindow(modal.get()), kModalResponseAbort);
  EXPECT_EQ(app().failures().size(), 1u);  // the press could not reach the window behind
  EXPECT_TRUE(r.log.empty());
  app().clearFailures();
}

TEST_F(UiTest, ModalRunAndSessionStoppedFromAWorker) {
  for (bool session : {false, true}) {
    SCOPED_TRACE(session ? "modal session" : "modal run");
    app().reset();
    Recorder r;
    auto sheetOwner = makeDialog("Printer", &r);
    sheetOwner->makeKeyAndOrderFront();
    auto waiting = cf::make<Window>(Rect{0, 0, 200, 60}, kBorderlessWindowMask);
    sheetOwner->beginSheet(waiting.get());
    std::atomic<int32_t> cancel{0};
    std::atomic<int> delivered{0};
    app().detachNewThread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // Results arrive in the modal-panel mode while the main thread waits.
      app().performOnMainThread([&] { ++delivered; }, kModalPanelMode);
      // Set before stopModal(), which lets the main thread leave this iteration. The lambdas use
      // its locals by reference, so the worker does not touch them after it has asked for the
      // stop.
      cancel = 2;
      app().stopModal();  // posts itself to the main thread
    });
    int64_t code;
    if (!session) {
      code = app().runModalForWindow(waiting.get());
    } else {
      ModalSession* s = app().beginModalSession(waiting.get());
      ASSERT_NE(s, nullptr);
      while ((code = app().runModalSession(s)) == kModalResponseContinue)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      app().endModalSession(s);
    }
    EXPECT_EQ(code, kModalResponseStop);
    EXPECT_EQ(cancel.load(), 2);
    // The delivery was posted ahead of the stop, so it has run by the time the wait ends.
    EXPECT_EQ(delivered.load(), 1);
    sheetOwner->endSheet(waiting.get());
    EXPECT_EQ(sheetOwner->attachedSheet(), nullptr);
    EXPECT_TRUE(app().failures().empty()) << failureText();
  }
}

TEST_F(UiTest, StuckModalRunIsReapedAsAFailure) {
  app().setReaperTimeout(0.2);
  Recorder r;
  auto w = makeDialog("Stuck", &r);
  EXPECT_EQ(app().runModalForWindow(w.get()), kModalResponseAbort);
  ASSERT_EQ(app().failures().size(), 1u);
  EXPECT_NE(app().failures()[0].find("Stuck"), std::string::npos);
  ModalSession* s = app().beginModalSession(w.get());
  int64_t code = kModalResponseContinue;
  // The limit makes a reaper that does not act fail the test instead of hanging it: 1000 passes
  // with a sleep of at least 1 ms last a second or more, five times the timeout.
  for (int i = 0; i < 1000 && code == kModalResponseContinue; ++i) {
    code = app().runModalSession(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  app().endModalSession(s);
  EXPECT_EQ(code, kModalResponseAbort);
  app().clearFailures();

  // With reaping off, a long quiet wait is left alone.
  app().setReaperTimeout(0);
  s = app().beginModalSession(w.get());
  // 300 passes of at least 1 ms take 0.3 seconds or more, past the 0.2 after which the earlier
  // runs were reaped.
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(app().runModalSession(s), kModalResponseContinue);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  app().stopModal();
  EXPECT_EQ(app().runModalSession(s), kModalResponseStop);
  app().endModalSession(s);
  EXPECT_TRUE(app().failures().empty());
}

TEST_F(UiTest, AlertPanelsAnswerByButton) {
  // "answer n" counts the buttons from 1, "press" goes by title, and "escape" and "return" go by
  // key equivalent. The classic flag picks alertWithMessageText(), whose buttons answer with the
  // default, alternate and other codes instead of first, second and third.
  struct Case {
    const char* script;
    bool classic;
    int64_t expect;
  } cases[] = {
      {"answer 1", false, kAlertFirstButtonReturn},
      {"answer 3", false, kAlertThirdButtonReturn},
      {"press Later", false, kAlertSecondButtonReturn},
      {"escape", false, kAlertSecondButtonReturn},  // "Cancel" carries Escape
      {"return", true, kAlertDefaultReturn},
      {"answer 2", true, kAlertAlternateReturn},
      {"answer 3", true, kAlertOtherReturn},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.script);
    app().reset();
    cf::Ref<Alert> a;
    if (c.classic) {
      a = Alert::alertWithMessageText("Paper size", "", "Cancel", "More", "%@ is not supported");
    } else {
      a = cf::make<Alert>();
      a->setMessageText("Paper size");
      a->addButtonWithTitle("OK");
      a->addButtonWithTitle("Cancel")->setTitle("Later");
      a->buttons()[1]->setKeyEquivalent("\x1b");
      a->addButtonWithTitle("Help");
      EXPECT_EQ(a->addButtonWithTitle("Fourth"), nullptr);
    }
    ASSERT_TRUE(script().enqueue(c.script));
    EXPECT_EQ(a->runModal(), c.expect);
    EXPECT_TRUE(app().failures().empty()) << failureText();
    EXPECT_FALSE(a->window()->isVisible());
  }
  EXPECT_EQ(Alert::alertWithMessageText("m", "", "", "", "")->buttons()[0]->title(), "OK");
}

TEST_F(UiTest, AlertSheetEndsWithItsCodeAndGivesInputBack) {
  Recorder r;
  r.answer("ok:");
  auto w = makeDialog("Sub-window", &r);
  w->makeKeyAndOrderFront();
  auto a = Alert::alertWithMessageText("Enter a PIN", "", "Back", "", "4 digits");
  a->setAlertStyle(AlertStyle::Critical);
  int64_t code = 99;
  a->beginSheetModalForWindow(w.get(), [&](int64_t c) { code = c; });
  EXPECT_EQ(w->attachedSheet(), a->window());
  EXPECT_FALSE(app().acceptsInputFor(w.get()));
  script().press("OK");  // goes to the sheet's own OK, not the window's
  script().press("OK");  // now the window's
  // Each OK press is resolved when its turn comes. The first ends the sheet, which calls the
  // completion handler and lets the owner take input again. Only then does the second find the
  // window's own OK, so the log holds a single "ok:".
  EXPECT_TRUE(app().runScript()) << failureText();
  EXPECT_EQ(code, kAlertDefaultReturn);
  EXPECT_EQ(r.log, (std::vector<std::string>{"ok:"}));
  EXPECT_TRUE(w->isKeyWindow());
}

TEST_F(UiTest, KeyMainAndActiveStatesNotify) {
  std::vector<std::string> seen;
  auto& nc = NotificationCenter::defaultCenter();
  auto t = nc.addObserver("", nullptr, [&](Notification* n) {
    const std::string& name = n->name();
    if (name.find("Key") != std::string::npos || name.find("Main") != std::string::npos ||
        name.find("Active") != std::string::npos) {
      auto* w = as<Window>(n->object());
      seen.push_back(name + (w ? ":" + w->title() : ""));
    }
  });
  Recorder r;
  auto a = makeDialog("A", &r);
  auto b = makeDialog("B", &r);
  a->makeKeyAndOrderFront();
  b->makeKeyAndOrderFront();
  b->close();
  script().deactivate();
  script().activate();
  EXPECT_TRUE(app().runScript());
  // The observer writes to seen by reference, so it is removed before seen is compared and leaves
  // scope.
  nc.removeObserver(t);
  // A change is told in a fixed order: key before main, and within each pair the old window
  // resigns before the new one takes over.
  std::vector<std::string> expect = {
      "WindowDidBecomeKeyNotification:A",  "WindowDidBecomeMainNotification:A",
      "WindowDidResignKeyNotification:A",  "WindowDidBecomeKeyNotification:B",
      "WindowDidResignMainNotification:A", "WindowDidBecomeMainNotification:B",
      "WindowDidResignKeyNotification:B",  "WindowDidBecomeKeyNotification:A",
      "WindowDidResignMainNotification:B", "WindowDidBecomeMainNotification:A",
      "ApplicationDidResignActiveNotification", "ApplicationDidBecomeActiveNotification"};
  EXPECT_EQ(seen, expect);
  EXPECT_TRUE(app().isActive());
}

TEST_F(UiTest, WindowLevelsOrderTheScreen) {
  Recorder r;
  auto parent = makeDialog("Print", &r);
  auto sub = makeDialog("Sub", &r);
  auto other = makeDialog("Other", &r);
  parent->orderFront();
  sub->orderFront();
  other->orderFront();
  EXPECT_EQ(windowLevelForKey(WindowLevelKey::ModalPanel), kModalPanelWindowLevel);
  // Plain ordering alone would give other, sub, parent from front to back. The levels outrank it:
  // sub is highest, parent sits one below, and other keeps its default level, hence sub, parent,
  // other.
  sub->setLevel(windowLevelForKey(WindowLevelKey::ModalPanel));
  parent->setLevel(kModalPanelWindowLevel - 1);
  parent->orderWindow(WindowOrderingMode::Below, sub.get());
  auto order = app().orderedWindows();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], sub.get());
  EXPECT_EQ(order[1], parent.get());
  EXPECT_EQ(order[2], other.get());
  ASSERT_NE(parent->standardWindowButton(WindowButton::Close), nullptr);
  EXPECT_TRUE(parent->standardWindowButton(WindowButton::Close)->isEnabled());
  EXPECT_FALSE(parent->standardWindowButton(WindowButton::Zoom)->isEnabled());
  sub->makeKeyAndOrderFront();
  script().press("close");
  EXPECT_TRUE(app().runScript()) << failureText();
  EXPECT_FALSE(sub->isVisible());
}

TEST_F(UiTest, PerformSelectorOnMainThreadWaitsForTheMainThread) {
  Recorder r;
  std::atomic<bool> returned{false};
  r.registerAction("setEnabledWithObject:", [&](cf::Object* arg) {
    r.log.push_back(Application::isMainThread() && as<cf::String>(arg) == nullptr ? "main" : "wrong");
  });
  app().detachNewThread([&] {
    // The argument true asks to wait: the worker goes on only after the handler has run on the
    // main thread. Once returned is true, the log therefore already has its entry.
    app().performSelectorOnMainThread(&r, "setEnabledWithObject:", nullptr, true, kCommonModes);
    returned = true;
  });
  // The main thread has to turn its loop here; blocking on the worker instead would leave both
  // waiting for each other.
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return returned.load(); }));
  EXPECT_EQ(r.log, (std::vector<std::string>{"main"}));
}

TEST_F(UiTest, BackendEventsReachControlsByHitTesting) {
  struct Counting : Backend {
    int redraws = 0, in = 0, out = 0;
    void windowDidOrderIn(Window*) override { ++in; }
    void windowDidOrderOut(Window*) override { ++out; }
    void windowNeedsDisplay(Window*) override { ++redraws; }
  } backend;
  app().setBackend(&backend);
  Recorder r;
  r.answer("actEvent:");
  auto w = cf::make<Window>(Rect{0, 0, 200, 100}, kTitledWindowMask | kClosableWindowMask);
  auto box = cf::make<Button>(Rect{20, 30, 100, 20}, "Sort");
  box->setButtonType(ButtonType::Switch);
  box->setTarget(&r);
  box->setAction("actEvent:");
  w->contentView()->addSubview(box.get());
  w->makeKeyAndOrderFront();
  Event click;
  click.location = {40, 40};
  app().sendEvent(click);
  click.location = {150, 80};  // empty content: nothing
  app().sendEvent(click);
  EXPECT_EQ(box->state(), kOnState);
  EXPECT_EQ(r.log.size(), 1u);
  EXPECT_GT(backend.redraws, 0);
  Button* close = w->standardWindowButton(WindowButton::Close);
  // The button's frame is measured from the top of the window with its title bar, event locations
  // from the top of the content. Taking off the bar's height converts one to the other.
  click.location = {center(close->frame()).x, center(close->frame()).y - Window::kTitleBarHeight};
  app().sendEvent(click);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(backend.in, 1);
  EXPECT_EQ(backend.out, 1);
}

// A backend reads the fields of every window that appears, also while a sheet orders in over a
// window whose field is being edited; a field that outlives its window keeps the typed text.
TEST_F(UiTest, FieldsStayReadableAcrossSheetsAndWindowLoss) {
  struct Reading : Backend {
    std::vector<std::string> texts;
    void collect(View* v) {
      if (!v) return;
      // stringValue() has to give the text being typed without ending the edit, since the walk
      // runs while the field still has its editor.
      if (auto* t = dynamic_cast<TextField*>(v)) texts.push_back(t->stringValue()->utf8());
      for (auto& s : v->subviews()) collect(s.get());
    }
    void windowDidOrderIn(Window* w) override {
      collect(w->contentView());
      if (w->sheetParent()) collect(w->sheetParent()->contentView());
    }
  } backend;
  app().setBackend(&backend);
  // Declared outside the block so that it outlives the window it is edited in.
  auto field = cf::make<TextField>(Rect{10, 10, 100, 20});
  {
    auto window = cf::make<Window>(Rect{0, 0, 400, 300}, kTitledWindowMask);
    auto sheet = cf::make<Window>(Rect{0, 0, 200, 80}, kDocModalWindowMask);
    auto label = cf::make<TextField>(Rect{10, 10, 150, 20}, false);
    label->setStringValue(cf::str("Waiting").get());
    sheet->contentView()->addSubview(label.get());
    window->contentView()->addSubview(field.get());
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    ASSERT_TRUE(field->currentEditor()->insertText(cf::str("abc").get()));
    // Drops what was read when the window itself appeared, leaving only the reading made for the
    // sheet.
    backend.texts.clear();
    window->beginSheet(sheet.get());
    EXPECT_EQ(backend.texts, (std::vector<std::string>{"Waiting", "abc"}));
    sheet->close();
    window->endSheet(sheet.get());
    window->orderOut();
    app().setBackend(nullptr);
  }
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(field->stringValue()->utf8(), "abc");
}
