/*
 * Runs the main thread's work in passes: queued requests, due timers, windowing events and
 * scripted input. Requests may come from other threads, so their queue has a mutex, and posting
 * one wakes a waiting loop through the condition variable and the event source. Timers and the
 * mode are used without that lock and belong to the main thread. runUntil() alternates passes with
 * short waits until its condition holds.
 */
#include "ui/run_loop.h"

#include <algorithm>
#include <chrono>

#include "ui/application.h"
#include "ui/scripted_input.h"
#include "ui/timer.h"

namespace ui {

static double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

RunLoop& RunLoop::main() {
  // Never deleted, so the loop still exists while static objects are destroyed at exit.
  static RunLoop* rl = new RunLoop();
  return *rl;
}

double RunLoop::now() const { return realTime_ ? steadySeconds() - realBase_ : manualNow_; }

void RunLoop::setRealTime(bool realTime) {
  if (realTime == realTime_) return;
  // Read before the switch so that the clock carries on: manual time 5 at steady time 100 sets the
  // base to 95, and now() still gives 5.
  double t = now();
  realTime_ = realTime;
  if (realTime)
    realBase_ = steadySeconds() - t;
  else
    manualNow_ = t;
}

Timer* RunLoop::nextDueTimer(RunLoopMode mode, double upTo) const {
  Timer* best = nullptr;
  for (auto& t : timers_) {
    if (!t->valid_ || !(t->modes_ & maskOf(mode)) || t->fireDate_ > upTo) continue;
    // Of timers with the same fire date, the one added first wins.
    if (!best || t->fireDate_ < best->fireDate_ || (t->fireDate_ == best->fireDate_ && t->order_ < best->order_))
      best = t.get();
  }
  return best;
}

bool RunLoop::fireDueTimers(RunLoopMode mode, double upTo) {
  bool any = false;
  // Bounded so that a timer rescheduling itself into the past cannot spin forever.
  for (int guard = 0; guard < 1000000; ++guard) {
    Timer* t = nextDueTimer(mode, upTo);
    if (!t) break;
    // The handler may remove the timer from the list; this reference keeps it alive until the pass
    // is over.
    cf::Ref<Timer> keep(t);
    // The handler sees its own fire date as the current time. The maximum stops an overdue timer
    // from turning the clock back.
    if (!realTime_) manualNow_ = std::max(manualNow_, t->fireDate_);
    if (t->repeats_) {
      // Moved on before firing, so the search finds the next period. Advancing from 0 to 1 with an
      // interval of 0.4 fires at 0.4 and 0.8 and leaves 1.2.
      t->fireDate_ += t->interval_;
      // In real time a late timer skips the periods it missed instead of firing for each.
      if (realTime_ && t->fireDate_ <= upTo) t->fireDate_ = upTo + t->interval_;
    }
    t->fire();
    any = true;
  }
  return any;
}

void RunLoop::advance(double seconds) {
  if (realTime_ || seconds < 0) return;
  double target = manualNow_ + seconds;
  fireDueTimers(mode_, target);
  manualNow_ = std::max(manualNow_, target);
}

void RunLoop::perform(std::function<void()> fn, ModeMask modes) {
  if (!fn) return;
  {
    std::lock_guard lock(mu_);
    // An empty mask would match no mode and never run, so it becomes the default mode.
    requests_.push_back({std::move(fn), modes ? modes : kDefaultMode});
  }
  cv_.notify_all();
  if (EventSource* s = source_.load()) s->wake();
}

size_t RunLoop::pendingRequests() const {
  std::lock_guard lock(mu_);
  return requests_.size();
}

bool RunLoop::runRequests(RunLoopMode mode) {
  std::vector<std::function<void()>> run;
  {
    std::lock_guard lock(mu_);
    for (auto it = requests_.begin(); it != requests_.end();) {
      if (it->modes & maskOf(mode)) {
        // Requests are taken out under the lock but run after it is released, so they can call
        // perform(). What they post waits for a later pass.
        run.push_back(std::move(it->fn));
        it = requests_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& fn : run) fn();
  return !run.empty();
}

bool RunLoop::runOnce(RunLoopMode mode, bool takeInput) {
  RunLoopMode prev = mode_;
  mode_ = mode;
  bool did = runRequests(mode);
  // On the manual clock timers fire from advance() alone.
  if (realTime_) did |= fireDueTimers(mode, now());
  if (EventSource* s = source_.load()) did |= s->dispatchPending();
  if (takeInput) did |= Application::shared().script().deliverNext();
  mode_ = prev;
  return did;
}

void RunLoop::waitForWork(double maxSeconds) {
  if (maxSeconds <= 0) return;
  if (realTime_) {
    // Only real-time timers shorten the wait; the huge limit accepts any fire date.
    if (Timer* t = nextDueTimer(mode_, 1e300)) maxSeconds = std::min(maxSeconds, std::max(0.0, t->fireDate_ - now()));
  }
  std::unique_lock lock(mu_);
  ModeMask m = maskOf(mode_);
  if (EventSource* s = source_.load()) {
    // A request posted after this check wakes the source, so none is slept through.
    if (std::any_of(requests_.begin(), requests_.end(), [&](const Request& r) { return r.modes & m; })) return;
    lock.unlock();
    s->waitAndDispatch(maxSeconds);
    return;
  }
  cv_.wait_for(lock, std::chrono::duration<double>(maxSeconds), [&] {
    return std::any_of(requests_.begin(), requests_.end(), [&](const Request& r) { return r.modes & m; });
  });
}

bool RunLoop::runUntil(const std::function<bool()>& done, RunLoopMode mode, double timeoutSeconds) {
  auto& app = Application::shared();
  double reaper = timeoutSeconds >= 0 ? timeoutSeconds : app.reaperTimeout();
  RunLoopMode prev = mode_;
  double last = steadySeconds();
  bool ok = true;
  while (!done()) {
    mode_ = mode;
    if (runOnce(mode, true)) {
      // Progress restarts the count, so the timeout limits idle time, not the whole run.
      last = steadySeconds();
      continue;
    }
    double idle = steadySeconds() - last;
    if (reaper > 0 && idle >= reaper) {
      app.recordFailure("run loop reaped after waiting " + std::to_string(reaper) + " s without progress");
      ok = false;
      break;
    }
    mode_ = mode;
    // Waits at most 0.05 s, so done() is checked again even when nothing arrives. With a limit of
    // 1 s and 0.98 s idle, only 0.02 s remain.
    waitForWork(reaper > 0 ? std::min(0.05, reaper - idle) : 0.05);
  }
  mode_ = prev;
  return ok;
}

void RunLoop::addTimer(Timer* t) {
  if (!t) return;
  t->order_ = ++timerOrder_;
  timers_.push_back(cf::Ref<Timer>(t));
}

void RunLoop::removeTimer(Timer* t) {
  std::erase_if(timers_, [&](const cf::Ref<Timer>& r) { return r.get() == t; });
}

void RunLoop::reset() {
  auto timers = std::move(timers_);
  timers_.clear();
  // Code elsewhere may still hold a timer, so each is marked invalid as well as dropped.
  for (auto& t : timers) t->valid_ = false;
  {
    std::lock_guard lock(mu_);
    requests_.clear();
  }
  mode_ = RunLoopMode::Default;
}

}  // namespace ui
