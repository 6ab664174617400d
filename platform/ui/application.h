// The application: the main thread's run loop, the windows on screen, modal runs and sessions,
// sheets, activation, worker threads and the scripted user.
//
// A modal run (runModalForWindow) nests the run loop in the modal-panel mode until stopModal,
// stopModalWithCode or abortModal; user input then reaches only the modal window and its sheet.
// Input comes from the scripted-input queue; when the queue is empty the run waits for perform
// requests (from workers) and real-time timers, and gives up with kModalResponseAbort and a
// recorded failure once the reaper timeout passes. A modal session does the same one pass per
// runModalSession call. stopModal and abortModal may be called from any thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/notification_center.h"
#include "ui/run_loop.h"
#include "ui/window.h"

namespace ui {

class ScriptedInput;
class Backend;

inline constexpr int64_t kModalResponseStop = -1000;
inline constexpr int64_t kModalResponseAbort = -1001;
inline constexpr int64_t kModalResponseContinue = -1002;
inline constexpr int64_t kModalResponseOK = 1;
inline constexpr int64_t kModalResponseCancel = 0;

inline constexpr const char* kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationDidResignActiveNotification = "ApplicationDidResignActiveNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationDidBecomeActive(Notification*) {}
  virtual void applicationDidResignActive(Notification*) {}
};

struct ModalSession;

class PopUpButton;

// A drawing and event backend (the headless one needs none): told when a window appears,
// changes or goes away; delivers the user's events with Application::sendEvent. One that has
// its own event queue also installs itself as the run loop's event source.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void windowDidOrderIn(Window*) {}
  virtual void windowDidOrderOut(Window*) {}
  virtual void windowNeedsDisplay(Window*) {}
  // The user asked to see the pop-up's menu; a choice goes through chooseItemAtIndex.
  virtual void popUpMenu(PopUpButton*) {}
  // The general pasteboard's text changed (the system clipboard follows it).
  virtual void pasteboardDidChange(const std::string&) {}
};

class Application : public Responder {
 public:
  static constexpr const char* kClassName = "Application";
  // The shared application; the thread that first asks is the main thread.
  static Application& shared();
  static bool isMainThread();
  const char* className() const override { return kClassName; }

  ApplicationDelegate* delegate() const { return delegate_; }
  void setDelegate(ApplicationDelegate* d) { delegate_ = d; }
  // The delegate as a responder, for actions travelling the responder chain (may be null).
  Responder* delegateResponder() const { return as<Responder>(dynamic_cast<cf::Object*>(delegate_)); }

  // Active state; each change posts its notification and tells the delegate.
  bool isActive() const { return active_; }
  void activateIgnoringOtherApps(bool flag = true);
  void deactivate();

  RunLoop& runLoop() { return RunLoop::main(); }
  NotificationCenter& notificationCenter() { return NotificationCenter::defaultCenter(); }
  ScriptedInput& script();

  // Windows on screen, front to back; the application keeps them alive while they are shown.
  std::vector<Window*> orderedWindows() const;
  Window* keyWindow() const { return key_; }
  Window* mainWindow() const { return main_; }
  Window* windowWithNumber(int64_t n) const;
  // The window user input goes to now: the modal window (or its sheet), else the key window
  // (or its sheet), else the front window.
  Window* inputWindow() const;
  // Whether user input may reach the window (not behind a modal run or under a sheet).
  bool acceptsInputFor(const Window* w) const;

  // Sends an action: to the target, or along the responder chain when it is null. False when
  // nobody answered.
  bool sendAction(std::string_view action, Responder* target, cf::Object* sender);
  // Who would perform the action: the target when it answers, else the first answerer along
  // the responder chain; null when nobody does.
  Responder* targetForAction(std::string_view action, Responder* target) const;
  void sendEvent(const Event& e);

  // The top-level loop in the default mode until stop(); the reaper applies (timeout < 0: the
  // default reaper timeout).
  bool run(double timeoutSeconds = -1);
  void stop();
  // Runs the default mode until every scripted action was delivered (and the loop they started
  // returned); false on a reaped wait or a failed action.
  bool runScript(double timeoutSeconds = -1);

  int64_t runModalForWindow(Window* w);
  void stopModal();
  void stopModalWithCode(int64_t code);
  void abortModal();
  Window* modalWindow() const;
  bool isInModalRun() const { return !modalStack_.empty(); }

  ModalSession* beginModalSession(Window* w);
  // One pass; kModalResponseContinue while nobody stopped the session.
  int64_t runModalSession(ModalSession* s);
  void endModalSession(ModalSession* s);

  // Thread-safe: runs the call on the main thread in a later pass of one of the modes.
  void performOnMainThread(std::function<void()> fn, ModeMask modes = kDefaultMode);
  // The platform form: the target (kept alive until done) performs the selector with the
  // argument; with wait the caller blocks until it ran (never wait from the main thread).
  void performSelectorOnMainThread(Responder* target, std::string selector, cf::Object* argument,
                                   bool wait, ModeMask modes = kDefaultMode);
  // Starts a detached worker thread.
  void detachNewThread(std::function<void()> fn);
  // Waits for the workers started so far; false when some are still running at the timeout.
  bool waitForWorkers(double timeoutSeconds);
  int32_t runningWorkers() const { return workers_.load(); }

  // Wall-clock seconds a waiting loop may stay without progress before it is reaped (10 by
  // default, for tests; 0 turns reaping off, for long real-time waits such as the command line's).
  double reaperTimeout() const { return reaper_; }
  void setReaperTimeout(double seconds) { reaper_ = seconds; }
  // Failures the toolkit noticed (reaped loops, scripted actions that could not reach a
  // control); tests expect none.
  std::vector<std::string> failures() const;
  void recordFailure(std::string what);
  void clearFailures();

  // Called once, then dropped, by the first modal run that finds the scripted queue empty: a
  // command line looks at what its script left open (and may end the run) before the run
  // waits for input that will never come.
  void setScriptDrainedHandler(std::function<void()> fn) { scriptDrained_ = std::move(fn); }

  Backend* backend() const { return backend_.load(); }
  void setBackend(Backend* b) { backend_.store(b); }

  // Closes every window, drops timers, requests, the script and failures, and makes the
  // application active (between tests). Waits for workers first.
  void reset();

 private:
  friend class Window;
  friend struct ModalSession;
  Application();
  ~Application() override;
  void windowOrdered(Window* w, bool in);
  void windowClosing(Window* w);
  void setKeyWindow(Window* w);
  void setMainWindow(Window* w);
  void pickNewKeyWindow(Window* closing);
  int64_t finishModal(ModalSession* s);
  bool reapIfStuck(ModalSession* s, bool progressed);

  ApplicationDelegate* delegate_ = nullptr;
  bool active_ = true;
  std::vector<cf::Ref<Window>> windows_;  // front to back
  Window* key_ = nullptr;
  Window* main_ = nullptr;
  std::vector<ModalSession*> modalStack_;  // innermost last
  std::vector<std::unique_ptr<ModalSession>> sessions_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<int32_t> workers_{0};
  double reaper_ = 10;
  mutable std::mutex failuresMu_;
  std::vector<std::string> failures_;
  std::unique_ptr<ScriptedInput> script_;
  std::atomic<Backend*> backend_{nullptr};
  std::function<void()> scriptDrained_;
  int64_t nextWindowNumber_ = 1;
  int64_t orderStamp_ = 0;
};

}  // namespace ui
