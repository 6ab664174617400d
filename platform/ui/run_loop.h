// The main run loop.
//
// One thread (the first to use the application) is the main thread. Its run loop runs in one
// mode at a time: the default mode, the modal-panel mode inside modal runs and sessions, and the
// event-tracking mode while a control tracks the user. Each pass of the loop runs, in order:
// the perform requests queued for the current mode (posted from any thread), the timers due in
// that mode, the events of a windowing system's queue (when one is installed), and at most one
// scripted user action. Requests and timers not meant for the
// current mode wait until the loop runs in one of theirs.
//
// Time: the loop's clock is manual by default (tests move it with advance(), which fires the
// timers that fall due, in order); in real-time mode it follows the steady clock. Waiting for
// work is bounded: every run that waits for a condition has a reaper deadline in wall-clock time
// after which it gives up and reports a failure.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "cf/object.h"

namespace ui {

class Timer;

// A windowing system's event queue that the loop serves as well (the headless toolkit has
// none): each pass delivers the events already queued, and a wait for work also ends when an
// event arrives.
class EventSource {
 public:
  virtual ~EventSource() = default;
  // Delivers the queued events without blocking; answers whether user input was among them.
  virtual bool dispatchPending() = 0;
  // Blocks until an event arrives, wake() is called or the seconds pass; delivers what came.
  virtual void waitAndDispatch(double maxSeconds) = 0;
  // Thread-safe: ends a wait early.
  virtual void wake() = 0;
};

enum class RunLoopMode : uint8_t { Default = 1, ModalPanel = 2, EventTracking = 4 };
using ModeMask = uint8_t;
inline constexpr ModeMask kDefaultMode = 1;
inline constexpr ModeMask kModalPanelMode = 2;
inline constexpr ModeMask kEventTrackingMode = 4;
inline constexpr ModeMask kCommonModes = 7;
inline constexpr ModeMask maskOf(RunLoopMode m) { return static_cast<ModeMask>(m); }

class RunLoop {
 public:
  static RunLoop& main();

  RunLoopMode currentMode() const { return mode_; }

  // Seconds on the loop's clock.
  double now() const;
  bool isRealTime() const { return realTime_; }
  // Switches between the manual clock (the default) and real time.
  void setRealTime(bool realTime);
  // Manual clock: moves time forward, firing every timer that falls due in the current mode in
  // the order of their fire dates. Main thread only.
  void advance(double seconds);

  // Thread-safe: queues a request for the main thread; it runs in the first pass of a mode in
  // the mask.
  void perform(std::function<void()> fn, ModeMask modes = kDefaultMode);
  size_t pendingRequests() const;

  // One pass in the mode (see above); answers whether anything ran. Main thread only.
  bool runOnce(RunLoopMode mode, bool takeInput);
  // Blocks until a request arrives, a real-time timer falls due or the seconds pass.
  void waitForWork(double maxSeconds);
  // Runs passes in the mode until the condition holds; false (with a failure recorded) when the
  // reaper timeout (the application's when negative; 0 for none) passes first.
  bool runUntil(const std::function<bool()>& done, RunLoopMode mode = RunLoopMode::Default,
                double timeoutSeconds = -1);

  void addTimer(Timer* t);
  void removeTimer(Timer* t);
  size_t timerCount() const { return timers_.size(); }

  // The windowing system's event queue, or null.
  EventSource* eventSource() const { return source_.load(); }
  void setEventSource(EventSource* s) { source_.store(s); }

  // Drops every timer and request (between tests).
  void reset();

 private:
  RunLoop() = default;
  bool runRequests(RunLoopMode mode);
  bool fireDueTimers(RunLoopMode mode, double upTo);
  Timer* nextDueTimer(RunLoopMode mode, double upTo) const;

  struct Request {
    std::function<void()> fn;
    ModeMask modes;
  };
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Request> requests_;
  std::vector<cf::Ref<Timer>> timers_;
  std::atomic<EventSource*> source_{nullptr};
  RunLoopMode mode_ = RunLoopMode::Default;
  bool realTime_ = false;
  double manualNow_ = 0;
  double realBase_ = 0;
  uint64_t timerOrder_ = 0;
  friend class Application;
};

}  // namespace ui
