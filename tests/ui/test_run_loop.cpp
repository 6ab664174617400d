/*
 * Exercises the main run loop with timers, modes, requests posted from a worker thread and a
 * timeout, and the notification center alongside it. On the manual clock time moves only when a
 * test advances it, so firing times can be compared exactly; the last test switches to real time
 * and back. Run loop, application and notification center are shared objects, so tests invalidate
 * repeating timers, remove observers and clear expected failures before they return.
 */
#include <atomic>
#include <thread>

#include "ui/notification_center.h"
#include "ui/timer.h"
#include "ui_fixture.h"

using namespace ui;

TEST_F(UiTest, TimersFireInFireDateOrderOnTheManualClock) {
  // Each entry holds a timer's name and the clock time at its firing, so one comparison covers
  // order and times.
  std::vector<std::string> fired;
  auto a = Timer::scheduledTimer(0.4, true, [&](Timer*) { fired.push_back("a@" + std::to_string(RunLoop::main().now())); });
  auto b = Timer::scheduledTimer(1.0, false, [&](Timer*) { fired.push_back("b@" + std::to_string(RunLoop::main().now())); });
  double start = RunLoop::main().now();
  // Covers the repeating timer at 0.4, 0.8 and 1.2 and the single one at 1.0. The clock has to
  // stand at each fire date while its callback runs, not already at 1.3.
  RunLoop::main().advance(1.3);
  std::vector<std::string> expect = {"a@" + std::to_string(start + 0.4), "a@" + std::to_string(start + 0.8),
                                     "b@" + std::to_string(start + 1.0), "a@" + std::to_string(start + 1.2)};
  EXPECT_EQ(fired, expect);
  EXPECT_FALSE(b->isValid());  // one-shot timers end after firing
  EXPECT_TRUE(a->isValid());
  // Besides being tested, this is needed because the callback refers to locals of this test.
  a->invalidate();
  fired.clear();
  RunLoop::main().advance(5);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(RunLoop::main().timerCount(), 0u);
}

TEST_F(UiTest, TimerTargetActionAndModes) {
  Recorder r;
  r.answer("mTimerTimer:");
  auto t = Timer::scheduledTimer(0.4, &r, "mTimerTimer:", nullptr, true);
  // A default-mode timer does not fire while the loop runs in the modal-panel mode.
  RunLoop::main().runOnce(RunLoopMode::ModalPanel, false);
  script().advance(1.0);
  RunLoop::main().runOnce(RunLoopMode::ModalPanel, true);
  EXPECT_TRUE(r.log.empty());
  RunLoop::main().advance(0.0);  // due timers fire in the default mode
  // One second contains two fire dates, 0.4 and 0.8. Both are delivered once the default mode
  // runs; the delay does not merge them.
  EXPECT_EQ(r.log.size(), 2u);
  t->invalidate();
}

TEST_F(UiTest, PerformRequestsFromWorkersRunInTheirModesOnTheMainThread) {
  // Needs no lock: the requests append to it while the main thread runs the loop, after the worker
  // has finished.
  std::vector<std::string> ran;
  std::atomic<bool> posted{false};
  app().detachNewThread([&] {
    app().performOnMainThread([&] { ran.push_back(Application::isMainThread() ? "default" : "wrong"); }, kDefaultMode);
    app().performOnMainThread([&] { ran.push_back("modal"); }, kModalPanelMode);
    app().performOnMainThread([&] { ran.push_back("common"); }, kCommonModes);
    posted = true;
  });
  // Waiting first ensures that all three requests are queued before the loop runs, which makes the
  // order below predictable.
  ASSERT_TRUE(app().waitForWorkers(5));
  ASSERT_TRUE(posted);
  // The modal pass takes the modal and the common request in posting order and leaves the default
  // one, although that was posted first.
  RunLoop::main().runOnce(RunLoopMode::ModalPanel, false);
  EXPECT_EQ(ran, (std::vector<std::string>{"modal", "common"}));
  RunLoop::main().runOnce(RunLoopMode::Default, false);
  EXPECT_EQ(ran, (std::vector<std::string>{"modal", "common", "default"}));
  EXPECT_EQ(RunLoop::main().pendingRequests(), 0u);
}

TEST_F(UiTest, RunUntilIsReapedInsteadOfHanging) {
  // The condition is never true, so only this short timeout ends the wait; it returns false and
  // records one failure.
  app().setReaperTimeout(0.2);
  EXPECT_FALSE(RunLoop::main().runUntil([] { return false; }));
  EXPECT_EQ(app().failures().size(), 1u);
  app().clearFailures();
}

TEST_F(UiTest, NotificationsReachMatchingObserversWithUserInfo) {
  auto& nc = NotificationCenter::defaultCenter();
  Recorder any, bySender;
  any.answer("updateDestinationSheet:");
  bySender.answer("updateDestinationSheet:");
  auto sender = cf::str("printer");
  nc.addObserver(&any, "updateDestinationSheet:", "PaperDidChange", nullptr);
  nc.addObserver(&bySender, "updateDestinationSheet:", "PaperDidChange", sender.get());
  std::string seen;
  // The second matching post carries no user info, so the null test is needed and seen keeps its
  // "A4".
  auto token = nc.addObserver("PaperDidChange", nullptr, [&](Notification* n) {
    if (auto* d = n->userInfo()) seen = d->getAs<cf::String>("Paper")->utf8();
  });
  auto info = cf::MutableDictionary::create();
  info->set("Paper", cf::str("A4"));
  // With a null sender this reaches only observers registered for any sender. The next post
  // reaches bySender too, and "Other" matches nobody, which gives the counts 2 and 1.
  nc.postNotificationName("PaperDidChange", nullptr, info.get());
  nc.postNotificationName("PaperDidChange", sender.get());
  nc.postNotificationName("Other", sender.get());
  EXPECT_EQ(any.log.size(), 2u);
  EXPECT_EQ(bySender.log.size(), 1u);
  EXPECT_EQ(seen, "A4");
  // The observers are locals, so they must be removed from the shared center before they go out of
  // scope.
  nc.removeObserver(&any);
  nc.removeObserver(&bySender);
  nc.removeObserver(token);
  nc.postNotificationName("PaperDidChange");
  EXPECT_EQ(any.log.size(), 2u);
}

TEST_F(UiTest, RealTimeModeFiresTimersWhileTheLoopWaits) {
  RunLoop::main().setRealTime(true);
  int fired = 0;
  auto t = Timer::scheduledTimer(0.02, true, [&](Timer*) {
    // Stops the application from within the third firing, so run() ends long before its limit of 5
    // and fired stays at exactly 3.
    if (++fired == 3) app().stop();
  });
  EXPECT_TRUE(app().run(5));
  EXPECT_EQ(fired, 3);
  t->invalidate();
  RunLoop::main().setRealTime(false);
}
