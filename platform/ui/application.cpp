/*
 * Routes events and actions to windows, keeps the window order and the key and main window, and
 * drives the run loop, including nested modal runs. windows_ lists the ordered-in windows, higher
 * levels first; modalStack_ lists the open modal sessions, and the last one decides which window
 * takes input. A modal run spins the loop until its session is marked stopped, by an action, a
 * direct call or the reaper, which ends runs that make no progress and records a failure. Other
 * threads hand work to the main thread through the run loop, while the failure list has its own
 * lock. The first call of shared() decides which thread counts as main.
 */
#include "ui/application.h"
#include "ui/keep_alive.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "sys/system.h"
#include "ui/scripted_input.h"
#include "ui/text_field.h"

namespace ui {

// One modal run. It lives on the stack of runModalForWindow() or in sessions_; modalStack_ holds
// plain pointers, so a session must leave that list before it dies.
struct ModalSession {
  Window* window = nullptr;
  int64_t code = kModalResponseContinue;
  bool stopped = false;
  // Time of the last pass that did work, from wallSeconds(); reapIfStuck() measures idle time from
  // here.
  double lastProgress = 0;
};

// Uses the steady clock, so setting the system clock cannot trigger or delay a timeout. The values
// are meaningful only as differences.
static double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

static std::thread::id& mainThreadId() {
  static std::thread::id id;
  return id;
}

Application& Application::shared() {
  // Never destroyed: workers may still post while the process exits.
  static Application* app = [] {
    // Recorded before the application is built; the thread that gets here first is the main thread
    // for the rest of the process.
    mainThreadId() = std::this_thread::get_id();
    auto* a = new Application();
    // This reference is never given back, so a temporary hold, such as the one in sendAction(),
    // cannot release the application.
    a->retain();
    return a;
  }();
  return *app;
}

bool Application::isMainThread() {
  // Makes sure the main thread's id has been recorded; until then it matches no running thread.
  shared();
  return std::this_thread::get_id() == mainThreadId();
}

Application::Application() : script_(std::make_unique<ScriptedInput>()) {
  // targetForAction() falls back to the application, so a control without a target can trigger
  // these three actions if nothing earlier in the chain handles them.
  registerAction("terminate:", [this](cf::Object*) { stop(); });
  registerAction("stopModal:", [this](cf::Object*) { stopModal(); });
  registerAction("abortModal:", [this](cf::Object*) { abortModal(); });
}

Application::~Application() = default;

ScriptedInput& Application::script() { return *script_; }

void Application::activateIgnoringOtherApps(bool) {
  if (active_) return;
  // The flag changes before anyone is told, so a nested call from a callback returns at once. The
  // delegate hears of it before the notification's observers.
  active_ = true;
  auto n = Notification::create(kApplicationDidBecomeActiveNotification, this);
  if (delegate_) delegate_->applicationDidBecomeActive(n.get());
  notificationCenter().postNotification(n.get());
}

void Application::deactivate() {
  if (!active_) return;
  active_ = false;
  auto n = Notification::create(kApplicationDidResignActiveNotification, this);
  if (delegate_) delegate_->applicationDidResignActive(n.get());
  notificationCenter().postNotification(n.get());
}

// The pointers carry no reference; a caller that orders windows out while walking the list must
// hold them itself.
std::vector<Window*> Application::orderedWindows() const {
  std::vector<Window*> out;
  for (auto& w : windows_) out.push_back(w.get());
  return out;
}

Window* Application::windowWithNumber(int64_t n) const {
  for (auto& w : windows_)
    if (w->windowNumber() == n) return w.get();
  return nullptr;
}

// Follows visible sheets down to the last one, so a sheet on a sheet wins over both windows
// beneath it.
static Window* deepestSheet(Window* w) {
  while (w && w->attachedSheet() && w->attachedSheet()->isVisible()) w = w->attachedSheet();
  return w;
}

// Picks the window for events that name none: the top modal session's, else the visible key
// window's, else the first visible one's, each time going down to its deepest sheet.
Window* Application::inputWindow() const {
  if (!modalStack_.empty()) return deepestSheet(modalStack_.back()->window);
  if (key_ && key_->isVisible()) {
    // A key sheet takes input itself; a key window with a sheet hands it to the sheet.
    return deepestSheet(key_);
  }
  for (auto& w : windows_)
    if (w->isVisible()) return deepestSheet(w.get());
  return nullptr;
}

// Outside a modal run a visible window accepts input even when it is not key, unless a visible
// sheet covers it. During a run just the one window inputWindow() picks does.
bool Application::acceptsInputFor(const Window* w) const {
  if (!w || !w->isVisible()) return false;
  if (w->attachedSheet() && w->attachedSheet()->isVisible()) return false;
  if (!modalStack_.empty()) return w == inputWindow();
  return true;
}

void Application::windowOrdered(Window* w, bool in) {
  if (in) {
    // Zero means not numbered yet; a window keeps its number when it is ordered out and in again.
    if (w->number_ == 0) w->number_ = nextWindowNumber_++;
    if (std::none_of(windows_.begin(), windows_.end(), [&](auto& r) { return r.get() == w; }))
      windows_.insert(windows_.begin(), cf::Ref<Window>(w));
    // The sort must be stable so that a window just inserted stays in front of others at its
    // level. With a new window at level 0 ahead of a panel at 8 and an old window at 0, the order
    // becomes panel, new, old.
    std::stable_sort(windows_.begin(), windows_.end(),
                     [](const cf::Ref<Window>& a, const cf::Ref<Window>& b) { return a->level() > b->level(); });
    if (Backend* b = backend_.load()) b->windowDidOrderIn(w);
    return;
  }
  // The list may own the last reference, and the window is still needed below.
  auto keep = detail::hold(w);
  std::erase_if(windows_, [&](auto& r) { return r.get() == w; });
  if (key_ == w || main_ == w) pickNewKeyWindow(w);
  if (Backend* b = backend_.load()) b->windowDidOrderOut(w);
}

void Application::windowClosing(Window* w) { windowOrdered(w, false); }

void Application::setKeyWindow(Window* w) {
  if (key_ == w) return;
  Window* old = key_;
  // key_ is switched before the callbacks, so they already see the new key window.
  key_ = w;
  auto keepOld = detail::hold(old);
  if (old) old->resignKeyWindow();
  // Checked again because resignKeyWindow() may have made another window key; that choice then
  // stands.
  if (w && key_ == w) w->becomeKeyWindow();
}

void Application::setMainWindow(Window* w) {
  if (main_ == w) return;
  Window* old = main_;
  main_ = w;
  auto keepOld = detail::hold(old);
  if (old) old->resignMainWindow();
  if (w && main_ == w) w->becomeMainWindow();
}

// Hands on the key and main roles independently, each only if the closing window had it. The key
// role goes first to the visible parent of a closing sheet, then to the frontmost window that can
// take it; the main role skips sheets.
void Application::pickNewKeyWindow(Window* closing) {
  Window* next = nullptr;
  if (closing && closing->sheetParent() && closing->sheetParent()->isVisible()) next = closing->sheetParent();
  for (auto& w : windows_)
    if (!next && w->isVisible() && w.get() != closing && w->canBecomeKeyWindow()) next = w.get();
  if (key_ == closing) setKeyWindow(next);
  if (main_ == closing) {
    Window* m = nullptr;
    for (auto& w : windows_)
      if (w->isVisible() && w.get() != closing && w->canBecomeMainWindow() && !w->isSheet()) {
        m = w.get();
        break;
      }
    setMainWindow(m);
  }
}

Responder* Application::targetForAction(std::string_view action, Responder* target) const {
  if (action.empty()) return nullptr;
  // An explicit target is final: if it does not know the action, nobody else is asked.
  if (target) return target->respondsToAction(action) ? target : nullptr;
  auto tryChain = [&](Window* w) -> Responder* {
    if (!w) return nullptr;
    // Climbs from the first responder by nextResponder(), or by superview for a view without one.
    // The window and then its delegate are asked after that climb, and the delegate only if it is
    // a Responder.
    for (Responder* r = w->firstResponder(); r;) {
      if (r->respondsToAction(action)) return r;
      if (r->nextResponder()) r = r->nextResponder();
      else if (auto* v = dynamic_cast<View*>(r)) r = v->superview();
      else r = nullptr;
    }
    if (w->respondsToAction(action)) return w;
    if (auto* d = dynamic_cast<Responder*>(w->delegate()); d && d->respondsToAction(action)) return d;
    return nullptr;
  };
  if (Responder* r = tryChain(key_)) return r;
  if (main_ != key_)
    if (Responder* r = tryChain(main_)) return r;
  auto* self = const_cast<Application*>(this);
  if (self->respondsToAction(action)) return self;
  if (auto* d = dynamic_cast<Responder*>(delegate_); d && d->respondsToAction(action)) return d;
  return nullptr;
}

bool Application::sendAction(std::string_view action, Responder* target, cf::Object* sender) {
  Responder* r = targetForAction(action, target);
  if (!r) return false;
  // The action may close a window or otherwise release its own target or sender.
  auto keep = detail::hold(r);
  auto keepSender = detail::hold(sender);
  return r->performAction(action, sender);
}

void Application::sendEvent(const Event& e) {
  Window* w = e.window ? e.window : inputWindow();
  if (!w) return;
  if (!acceptsInputFor(w)) return;  // behind a modal run or under a sheet: the platform beeps
  w->sendEvent(e);
}

bool Application::run(double timeoutSeconds) {
  // A stop() made before the run starts is forgotten here.
  stopRequested_ = false;
  bool ok = runLoop().runUntil([this] { return stopRequested_.load(); }, RunLoopMode::Default, timeoutSeconds);
  stopRequested_ = false;
  return ok;
}

void Application::stop() {
  stopRequested_ = true;
  // The empty job wakes a sleeping loop, so that it tests the flag again.
  runLoop().perform([] {}, kCommonModes);
}

bool Application::runScript(double timeoutSeconds) {
  size_t before = failures().size();
  bool ok = runLoop().runUntil([this] { return script_->empty(); }, RunLoopMode::Default, timeoutSeconds);
  // Failures recorded earlier do not count against this script, but a timeout does.
  return ok && failures().size() == before;
}

bool Application::reapIfStuck(ModalSession* s, bool progressed) {
  double now = wallSeconds();
  if (progressed) {
    s->lastProgress = now;
    return false;
  }
  // Zero or less turns the reaper off. With a limit of 5 and the last progress at 100, a pass at
  // 104.9 is let through and one at 105 is reaped.
  if (reaper_ <= 0 || now - s->lastProgress < reaper_) return false;
  std::string title = s->window ? s->window->title() : std::string();
  recordFailure("modal run for window \"" + title + "\" reaped after " + std::to_string(reaper_) +
                " s without progress");
  s->stopped = true;
  s->code = kModalResponseAbort;
  return true;
}

// Runs a nested loop on the main thread until the session is stopped, and answers its code. A null
// window or another thread gets kModalResponseAbort at once.
int64_t Application::runModalForWindow(Window* w) {
  if (!w || !isMainThread()) return kModalResponseAbort;
  auto keep = detail::hold(w);
  if (!w->isSheet()) w->makeKeyAndOrderFront();
  ModalSession s;
  s.window = w;
  s.lastProgress = wallSeconds();
  modalStack_.push_back(&s);
  RunLoop& rl = runLoop();
  RunLoopMode prev = rl.mode_;
  while (!s.stopped) {
    bool did = rl.runOnce(RunLoopMode::ModalPanel, true);
    // The stop flag is tested first, so a button pressed in this pass keeps its code even if the
    // reaper was due.
    if (s.stopped || reapIfStuck(&s, did)) break;
    if (!did && scriptDrained_ && script_->empty()) {
      // One-shot: moved out and cleared before the call, so the callback may install a successor.
      // It runs once the script is used up and a pass found no work, and may itself stop the run.
      std::function<void()> drained = std::move(scriptDrained_);
      scriptDrained_ = nullptr;
      drained();
      continue;
    }
    if (!did) {
      rl.mode_ = RunLoopMode::ModalPanel;
      // Sleeps at most 50 ms, and less when the reaper is near: with a limit of 5 and 4.98 s idle
      // it waits about 20 ms. The 1 ms floor keeps the wait positive.
      double left = reaper_ > 0 ? reaper_ - (wallSeconds() - s.lastProgress) : 0.05;
      rl.waitForWork(std::min(0.05, std::max(0.001, left)));
    }
  }
  rl.mode_ = prev;
  // Removed by address rather than popped, since a session begun inside this run may still lie
  // above it.
  std::erase(modalStack_, &s);
  return s.code;
}

Window* Application::modalWindow() const { return modalStack_.empty() ? nullptr : modalStack_.back()->window; }

// True means the call was queued for the main thread, and the caller must return without doing the
// work itself.
static bool offMain(std::function<void()> fn) {
  if (Application::isMainThread()) return false;
  Application::shared().performOnMainThread(std::move(fn), kCommonModes);
  return true;
}

// Stops the innermost run and leaves outer ones going. From another thread it returns before
// anything has stopped, and acts on whichever session is on top when the queued call runs.
void Application::stopModalWithCode(int64_t code) {
  if (offMain([this, code] { stopModalWithCode(code); })) return;
  if (modalStack_.empty()) return;
  ModalSession* s = modalStack_.back();
  s->stopped = true;
  // If two stops arrive before the loop looks, the later code wins.
  s->code = code;
}

void Application::stopModal() { stopModalWithCode(kModalResponseStop); }
void Application::abortModal() { stopModalWithCode(kModalResponseAbort); }

// Starts a modal run that the caller drives with runModalSession(). It must be paired with
// endModalSession(), or the session stays on the stack and keeps input from other windows. The
// session takes no reference to the window.
ModalSession* Application::beginModalSession(Window* w) {
  if (!w || !isMainThread()) return nullptr;
  if (!w->isSheet()) w->makeKeyAndOrderFront();
  auto s = std::make_unique<ModalSession>();
  s->window = w;
  s->lastProgress = wallSeconds();
  ModalSession* raw = s.get();
  sessions_.push_back(std::move(s));
  modalStack_.push_back(raw);
  return raw;
}

// Makes one pass and answers kModalResponseContinue until the session is stopped. Time the caller
// spends between calls counts as idle for the reaper unless the pass finds work.
int64_t Application::runModalSession(ModalSession* s) {
  if (!s) return kModalResponseAbort;
  if (s->stopped) return s->code;
  bool did = runLoop().runOnce(RunLoopMode::ModalPanel, true);
  if (s->stopped || reapIfStuck(s, did)) return s->code;
  return kModalResponseContinue;
}

void Application::endModalSession(ModalSession* s) {
  if (!s) return;
  std::erase(modalStack_, s);
  // This frees the session, so its pointer has to be off the modal stack by now and is invalid for
  // the caller afterwards.
  std::erase_if(sessions_, [&](auto& p) { return p.get() == s; });
}

void Application::performOnMainThread(std::function<void()> fn, ModeMask modes) {
  runLoop().perform(std::move(fn), modes);
}

void Application::performSelectorOnMainThread(Responder* target, std::string selector, cf::Object* argument,
                                              bool wait, ModeMask modes) {
  if (!target) return;
  // Reference-owned targets and arguments are kept until the call ran; others must outlive it.
  auto keepT = detail::hold(target);
  auto keepA = detail::hold(argument);
  // Run directly: queueing the call and then waiting for it on the same thread would block the
  // loop that has to run it.
  if (wait && isMainThread()) {
    target->performAction(selector, argument);
    return;
  }
  if (!wait) {
    performOnMainThread([target, keepT, selector = std::move(selector), argument, keepA] {
      target->performAction(selector, argument);
    }, modes);
    return;
  }
  // Shared with the queued job, because the waiter may time out and leave before the job runs and
  // sets the promise.
  auto done = std::make_shared<std::promise<void>>();
  auto fut = done->get_future();
  performOnMainThread(
      [target, keepT, selector, argument, keepA, done] {
        target->performAction(selector, argument);
        done->set_value();
      },
      modes);
  // Without a reaper the wait has no limit. After a timeout the failure is recorded, but the call
  // stays queued and may still run.
  if (reaper_ <= 0)
    fut.wait();
  else if (fut.wait_for(std::chrono::duration<double>(reaper_)) != std::future_status::ready)
    recordFailure("performSelectorOnMainThread: " + selector + " not run within the reaper timeout");
}

void Application::detachNewThread(std::function<void()> fn) {
  if (!fn) return;
  // Counted before the thread starts, so a waitForWorkers() right after this call already sees it.
  workers_.fetch_add(1);
  std::thread([this, fn = std::move(fn)] {
    fn();
    workers_.fetch_sub(1);
    runLoop().perform([] {}, kCommonModes);  // wake the main thread
  }).detach();
}

// Polls without running the run loop. Called on the main thread, it therefore cannot let a worker
// finish that is itself waiting for a main-thread call.
bool Application::waitForWorkers(double timeoutSeconds) {
  double end = wallSeconds() + timeoutSeconds;
  while (workers_.load() > 0) {
    if (wallSeconds() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Returns a copy, so callers can walk the list without the lock.
std::vector<std::string> Application::failures() const {
  std::lock_guard lock(failuresMu_);
  return failures_;
}

void Application::recordFailure(std::string what) {
  // Logged before the lock is taken, so a log sink that reads failures() does not block on it.
  sys::log("ui: %s", what.c_str());
  std::lock_guard lock(failuresMu_);
  failures_.push_back(std::move(what));
}

void Application::clearFailures() {
  std::lock_guard lock(failuresMu_);
  failures_.clear();
}

// Brings the application back to a clean start between uses. Workers are waited for first, since
// they may still post to the loop that is emptied below; with the reaper off that wait is limited
// to 10 s.
void Application::reset() {
  waitForWorkers(reaper_ > 0 ? reaper_ : 10);
  // A copy, which keeps the windows alive and the walk valid if ending an edit changes windows_.
  auto windows = windows_;
  for (auto& w : windows) {
    if (auto* f = as<TextField>(w->firstResponder())) f->abortEditing();
    w->firstResponder_ = nullptr;
    if (w->sheet_) {
      // The sheet is detached by hand and its completion handler dropped without being called.
      w->sheet_->sheetParent_ = nullptr;
      w->sheet_.reset();
      w->sheetCompletion_ = nullptr;
    }
    w->visible_ = false;
  }
  windows_.clear();
  // Set directly, so no window gets a resign callback.
  key_ = main_ = nullptr;
  modalStack_.clear();
  sessions_.clear();
  runLoop().reset();
  script_->clear();
  scriptDrained_ = nullptr;
  clearFailures();
  delegate_ = nullptr;
  active_ = true;
  stopRequested_ = false;
  backend_ = nullptr;
}

}  // namespace ui
