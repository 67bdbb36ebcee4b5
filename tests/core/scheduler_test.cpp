/*
 * Drives a World frame by frame and checks when its Scheduler runs timers and streams, and when a
 * subscription ends. Callbacks either count their runs or record label@frame in the fixture's
 * list, so one comparison covers both order and timing. Subscriptions are tied to an owner
 * component, whose destruction or scene unload ends them, or to nullptr, which the unload leaves
 * running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"

namespace engine {
namespace {

class Owner : public Component {
 public:
  static constexpr std::string_view kTypeName = "Owner";
};

class SchedulerTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.f / 60.f;
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.Frame(kDt);
  }
  // Frame numbers at which each label fired.
  void Mark(const std::string& label) { fired.push_back(label + "@" + std::to_string(world.time().frame)); }
  // Declared before owner, whose initialiser creates an object in it; members are built in
  // declaration order.
  World world;
  Owner& owner = world.CreateObject("owner").AddComponent<Owner>();
  std::vector<std::string> fired;
};

TEST_F(SchedulerTest, TimersFireAtTheFirstFrameAtOrPastTheirDueTime) {
  Scheduler& s = world.scheduler();
  s.After(0.5, &owner, [this] { Mark("half"); });  // 0.5 s = frame 30 at 60 fps
  s.After(0.0, &owner, [this] { Mark("zero"); });  // first pass
  s.NextFrame(&owner, [this] { Mark("next"); });
  int everyCount = 0;
  s.EveryFrame(&owner, [&] { ++everyCount; });
  Run(31);
  EXPECT_EQ(fired, (std::vector<std::string>{"zero@1", "next@1", "half@30"}));
  EXPECT_EQ(everyCount, 31);
}

TEST_F(SchedulerTest, DueTimersRunInStartOrderThenStreams) {
  Scheduler& s = world.scheduler();
  s.EveryFrame(&owner, [this] { Mark("stream"); });
  s.After(0.1, &owner, [this] { Mark("late-due-first-started"); });
  s.After(0.05, &owner, [this] { Mark("early-due"); });
  // One long frame makes both timers due together, so the result shows start order winning over
  // due time (0.1 s runs before 0.05 s) and timers running before a stream that was started first.
  world.Frame(0.2f);
  EXPECT_EQ(fired, (std::vector<std::string>{"late-due-first-started@1", "early-due@1", "stream@1"}));
}

TEST_F(SchedulerTest, RepeatingTimerRestartsFromTheFrameItFired) {
  int ticks = 0;
  world.scheduler().Every(1.0, &owner, [&] { ++ticks; });
  world.Frame(0.7f);
  world.Frame(0.7f);  // t = 1.4: tick, next due 2.4
  world.Frame(0.7f);  // 2.1
  // At 2.1 s a timer counting from its first due time would have ticked again at 2.0; this one
  // counts from 1.4.
  EXPECT_EQ(ticks, 1);
  world.Frame(0.3f);  // 2.4
  EXPECT_EQ(ticks, 2);
}

TEST_F(SchedulerTest, StopEndsAtOnceAndTwiceDoesNothing) {
  int n = 0;
  Subscription sub = world.scheduler().EveryFrame(&owner, [&] { ++n; });
  Subscription other = world.scheduler().EveryFrame(&owner, [&] { n += 100; });
  Run(2);
  sub.Stop();
  sub.Stop();
  Run(2);
  EXPECT_EQ(n, 2 + 400);
  EXPECT_FALSE(sub.IsActive());
  EXPECT_TRUE(other.IsActive());
  Subscription empty;
  empty.Stop();
  EXPECT_FALSE(empty.HasValue());
}

TEST_F(SchedulerTest, StreamCanStopItselfWhileRunning) {
  int n = 0;
  Subscription self;
  self = world.scheduler().EveryFrame(&owner, [&] {
    if (++n == 3) self.Stop();
  });
  Run(6);
  EXPECT_EQ(n, 3);
}

TEST_F(SchedulerTest, AStreamUntilStartsNextFrameAndItsFalseStepIsItsLast) {
  int steps = 0;
  Subscription until = world.scheduler().EveryFrameUntil(&owner, [&] {
    Mark("step");
    return ++steps < 3;
  });
  Run(5);
  EXPECT_EQ(fired, (std::vector<std::string>{"step@1", "step@2", "step@3"}));
  EXPECT_FALSE(until.IsActive());
  EXPECT_EQ(world.scheduler().pendingCount(), 0u);
}

TEST_F(SchedulerTest, AStreamUntilEndsWhenStoppedOrWithItsOwner) {
  int stopped = 0, orphaned = 0;
  Subscription self;
  self = world.scheduler().EveryFrameUntil(&owner, [&] {
    self.Stop();  // stopping itself and returning true still ends it
    ++stopped;
    return true;
  });
  // This step's result is true on each run, so the owner's destruction is what ends it.
  world.scheduler().EveryFrameUntil(&owner, [&] { return ++orphaned > 0; });
  Run(1);
  world.Destroy(owner);
  Run(3);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(orphaned, 2) << "runs in the frame of the destroy, then never again";
}

TEST_F(SchedulerTest, TiedSubscriptionsSurviveDisableAndDeactivateButEndOnDestroy) {
  int n = 0;
  world.scheduler().EveryFrame(&owner, [&] { ++n; });
  Subscription timer = world.scheduler().After(0.5, &owner, [&] { n += 1000; });
  Run(1);
  owner.SetEnabled(false);
  owner.object().SetActive(false);
  Run(1);
  EXPECT_EQ(n, 2);
  world.Destroy(owner.object());  // at the end of the next frame
  Run(40);
  // Frames 1 and 2 count one each, and frame 3 still runs before the destroy takes effect at its
  // end. The timer, due at frame 30, would have added 1000.
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(timer.IsActive());
}

TEST_F(SchedulerTest, DestroyingTheOwnerComponentAloneEndsItsSubscriptions) {
  int n = 0;
  world.scheduler().EveryFrame(&owner, [&] { ++n; });
  world.Destroy(owner);
  Run(3);
  EXPECT_EQ(n, 1) << "runs in the frame of the destroy, then never again";
}

TEST_F(SchedulerTest, SceneUnloadEndsTiedSubscriptionsOnly) {
  int tied = 0, untied = 0;
  world.scheduler().EveryFrame(&owner, [&] { ++tied; });
  world.scheduler().EveryFrame(nullptr, [&] { ++untied; });
  Run(1);
  world.UnloadScene();
  Run(2);
  // The unload takes effect before the next frame's streams, unlike Destroy, which allows one more
  // run.
  EXPECT_EQ(tied, 1);
  EXPECT_EQ(untied, 3);
}

TEST_F(SchedulerTest, StartedDuringAPassWaitsForTheNextFrame) {
  world.scheduler().After(0, &owner, [this] {
    Mark("outer");
    // Zero delay makes this due at once, yet it must wait for frame 2; otherwise a callback that
    // restarts itself could keep one pass going for ever.
    world.scheduler().After(0, &owner, [this] { Mark("inner"); });
    world.scheduler().EveryFrame(&owner, [this] { Mark("stream"); });
  });
  Run(2);
  EXPECT_EQ(fired, (std::vector<std::string>{"outer@1", "inner@2", "stream@2"}));
}

}  // namespace
}  // namespace engine
