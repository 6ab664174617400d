// Timers on the main run loop. A scheduled timer is kept by the run loop until it is
// invalidated (a non-repeating timer invalidates itself after firing). Times come from the run
// loop's clock, which a test advances by hand.
#pragma once

#include <functional>
#include <string>

#include "ui/responder.h"
#include "ui/run_loop.h"

namespace ui {

class Timer : public cf::Object {
 public:
  cf::TypeID typeID() const override { return cf::TypeID::Other; }

  // Added to the main run loop in the given modes.
  static cf::Ref<Timer> scheduledTimer(double interval, bool repeats,
                                       std::function<void(Timer*)> block,
                                       ModeMask modes = kDefaultMode);
  // Sends the selector to the target (borrowed: invalidate the timer before it goes away), with
  // the timer as argument.
  static cf::Ref<Timer> scheduledTimer(double interval, Responder* target, std::string selector,
                                       cf::Object* userInfo, bool repeats,
                                       ModeMask modes = kDefaultMode);

  double timeInterval() const { return interval_; }
  bool repeats() const { return repeats_; }
  double fireDate() const { return fireDate_; }
  bool isValid() const { return valid_; }
  cf::Object* userInfo() const { return userInfo_.get(); }
  ModeMask modes() const { return modes_; }
  // Removes the timer from its run loop; it never fires again.
  void invalidate();
  // Fires now without changing the schedule (a non-repeating timer is then invalidated).
  void fire();

 private:
  friend class RunLoop;
  Timer() = default;
  double interval_ = 0;
  double fireDate_ = 0;
  bool repeats_ = false;
  bool valid_ = true;
  ModeMask modes_ = kDefaultMode;
  uint64_t order_ = 0;
  std::function<void(Timer*)> block_;
  cf::Ref<cf::Object> userInfo_;
};

}  // namespace ui
