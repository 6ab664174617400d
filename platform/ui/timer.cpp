/*
 * Creates timers on the main run loop, and fires or cancels them. The target form wraps its
 * selector in a block and hands it to the block form, so both share one path. Once the valid flag
 * is cleared, fire and invalidate do nothing.
 */
#include "ui/timer.h"

#include <algorithm>

#include "ui/responder.h"

namespace ui {

cf::Ref<Timer> Timer::scheduledTimer(double interval, bool repeats, std::function<void(Timer*)> block,
                                     ModeMask modes) {
  cf::Ref<Timer> t(new Timer());
  // A repeating timer needs a positive period, or advancing the clock would never end.
  t->interval_ = std::max(interval, repeats ? 1e-4 : 0.0);
  t->repeats_ = repeats;
  t->block_ = std::move(block);
  t->modes_ = modes ? modes : kDefaultMode;
  RunLoop& rl = RunLoop::main();
  t->fireDate_ = rl.now() + t->interval_;
  rl.addTimer(t.get());
  return t;
}

cf::Ref<Timer> Timer::scheduledTimer(double interval, Responder* target, std::string selector,
                                     cf::Object* userInfo, bool repeats, ModeMask modes) {
  auto t = scheduledTimer(
      interval, repeats,
      [target, selector = std::move(selector)](Timer* self) {
        if (target) target->performAction(selector, self);
      },
      modes);
  t->userInfo_ = cf::Ref<cf::Object>(userInfo);
  return t;
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  RunLoop::main().removeTimer(this);
}

void Timer::fire() {
  if (!valid_) return;
  // The block may invalidate the timer and so take it off the run loop; this reference keeps it
  // alive for the lines after the call.
  cf::Ref<Timer> keep(this);
  auto fn = block_;
  if (fn) fn(this);
  if (!repeats_) invalidate();
}

}  // namespace ui
