/*
 * Tests the stairs level script, whose story runs in two timed sequences, each set off by a
 * capture. The first pushes a soldier, lets the second one aim and shoot, freezes him and hands
 * control back to the player; the second resumes time, starts the fan, drops the second soldier
 * and wins. StairsLevel loads the shipped scene and reads times from the trace and current values
 * from live objects. ExpectFirstSequence and ExpectSecondSequence measure each step from its
 * capture. They are shared by a full walkthrough and by tests that call the level's capture
 * methods directly, and they need the world to have run past the steps they check.
 */
#include "game/gameplay/level_scripts/level_stairs.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/core/object.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/capture_object.hpp"
#include "game/movement/rotate_object_z.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::LevelScripts::LevelStairs;

constexpr double kFrame = GameWorld::kFrameTime;

// The shipped level, read as a player's screen would show it.
class StairsLevel {
 public:
  StairsLevel() { game.LoadSceneFile(AssetsRoot() / "scenes" / "stairs.json"); }

  void Play(const char* walkthrough, double seconds) {
    game.FeedWalkthrough(AssetsRoot() / "walkthroughs" / walkthrough);
    game.Run(seconds);
  }

  // Time of the first event of `kind` on `object` (with `param` or `value`, when given); -1 if none.
  double First(const char* kind, const char* object, const char* param = nullptr) {
    return game.First(kind, object, param);
  }
  // Time a component of `object` was first switched to `on`; -1 if never.
  double Switched(const char* object, bool on) {
    // Compares the event's value with a bool, which First can't do as it takes only text.
    for (const Json& e : game.Trace("enabled", object))
      if (e["value"] == on) return e["t"].get<double>();
    return -1.0;
  }
  // Pass false for `shown` to get the first time the object was hidden; -1 if there is none.
  double Shown(const char* object, bool shown = true) {
    for (const Json& e : game.Trace("active", object))
      if (e["value"] == shown) return e["t"].get<double>();
    return -1.0;
  }
  // First time the object's playback speed was set to exactly `speed`, or -1. Comparing floats for
  // equality works here because the tests ask only for 0 and 1.
  double Playback(const char* object, float speed) {
    for (const Json& e : game.Trace("speed", object))
      if (e["value"] == speed) return e["t"].get<double>();
    return -1.0;
  }
  std::vector<int> Awards() {
    std::vector<int> amounts;
    for (const Json& e : game.Trace("coins")) amounts.push_back(e["amount"].get<int>());
    return amounts;
  }
  bool Active(const char* id) { return game.Find(id).activeSelf(); }
  // The rotor's speed at the moment of the call, not from the trace, so it tells nothing about
  // when the fan started.
  float FanSpeed() { return game.Get<Movement::RotateObjectZ>("fanRotor").speed; }
  float Yaw(const char* id) { return engine::QuatToEuler(game.Find(id).transform().rotation()).y; }
  LevelStairs& level() { return game.Get<LevelStairs>("level"); }
  Cameras::SmoothFollow& cam() { return game.Get<Cameras::SmoothFollow>("mainCamera"); }

  GameWorld game;
};

// The offset may be off by one frame at most. A missing event stops this helper with its own
// message, but the sequence checks after it still run.
void ExpectAt(double actual, double cause, double offset, const char* what) {
  ASSERT_GE(actual, 0) << what << " never happened";
  EXPECT_NEAR(actual - cause, offset, kFrame) << what;
}

// `cause` is the time of the first survivor's capture. Offsets count from there and not from the
// previous step, so one late step does not shift the expectations for the rest.
void ExpectFirstSequence(StairsLevel& stairs, double cause) {
  ExpectAt(stairs.Switched("mainCamera", false), cause, 0, "the follow camera switched off");
  ExpectAt(stairs.First("trigger", "surv1", "Push"), cause, LevelStairs::kPushAfter, "the push");
  ExpectAt(stairs.First("trigger", "soldier1", "FallBackLevelStair"), cause, LevelStairs::kPushAfter,
           "the first soldier falls back");
  ExpectAt(stairs.Shown("attention"), cause, LevelStairs::kPushAfter, "the attention sign");
  ExpectAt(stairs.First("coins", "hud"), cause, LevelStairs::kPushAfter, "the first 100 coins");
  ExpectAt(stairs.First("trigger", "surv1", "Crouch"), cause, LevelStairs::kCrouchAfter, "the first survivor crouches");
  ExpectAt(stairs.First("trigger", "surv2", "Crouch"), cause, LevelStairs::kCrouchAfter,
           "the second survivor crouches");
  ExpectAt(stairs.First("agent", "soldier2", "destination"), cause, LevelStairs::kCrouchAfter,
           "the second soldier holds his ground");
  // The aim is defined relative to the push, so both delays are added to get its offset from the
  // capture.
  ExpectAt(stairs.First("trigger", "soldier2", "Aiming"), cause, LevelStairs::kPushAfter + LevelStairs::kAimAfterPush,
           "the second soldier aims");
  ExpectAt(stairs.First("particle", "soldier2Gun", "play"), cause, LevelStairs::kShotAfter, "the shot");
  ExpectAt(stairs.First("sound", "soldier2Gun", "shot"), cause, LevelStairs::kShotAfter, "the shot is heard");
  // The soldier's playback and his gun's particles must stop together; otherwise the shot would
  // fly on past a frozen soldier.
  ExpectAt(stairs.Playback("soldier2", 0.f), cause, LevelStairs::kFreezeAfter, "the second soldier freezes");
  ExpectAt(stairs.First("particle", "soldier2Gun", "pause"), cause, LevelStairs::kFreezeAfter, "the shot freezes");
  // Everything the player needs comes back at the same offset: the spirit, its control, the
  // camera, and the fan's marker and trigger as the next goal.
  ExpectAt(stairs.Shown("spirit"), cause, LevelStairs::kReleaseAfter, "the spirit is back");
  ExpectAt(stairs.Switched("spirit", true), cause, LevelStairs::kReleaseAfter, "the spirit's control");
  ExpectAt(stairs.Switched("mainCamera", true), cause, LevelStairs::kReleaseAfter, "the follow camera");
  ExpectAt(stairs.Shown("fanMarker"), cause, LevelStairs::kReleaseAfter, "the fan marker");
  ExpectAt(stairs.Switched("fanGoal", true), cause, LevelStairs::kReleaseAfter, "the fan's trigger");
}

// After a freeze, time resumes at the cause; without one there is nothing to resume.
void ExpectSecondSequence(StairsLevel& stairs, double cause, bool afterFreeze) {
  // Without a freeze there may be no resume or hide event to find, so these two are checked only
  // after one. The state checks that follow hold either way.
  if (afterFreeze) {
    ExpectAt(stairs.Playback("soldier2", 1.f), cause, 0, "time resumes for the second soldier");
    ExpectAt(stairs.Shown("attention", false), cause, 0, "the attention sign hides");
  }
  EXPECT_EQ(stairs.game.Get<engine::Animator>("soldier2").speed(), 1.f);
  EXPECT_FALSE(stairs.Active("attention"));
  ExpectAt(stairs.First("trigger", "soldier2", "FallLeftLevelStair"), cause, LevelStairs::kSecondFallAfter,
           "the second soldier falls");
  ExpectAt(stairs.First("trigger", "surv1", "ChickenDance"), cause, LevelStairs::kDanceAfter, "the first dancer");
  ExpectAt(stairs.First("trigger", "surv2", "ChickenDance"), cause, LevelStairs::kDanceAfter, "the second dancer");
  ExpectAt(stairs.Shown("hud/winScreen"), cause, LevelStairs::kWinScreenAfter, "the win screen");
  EXPECT_EQ(stairs.FanSpeed(), LevelStairs::kFanBlowSpeed);
  // The first sequence switches the camera on again at its release; the second switches it off and
  // keeps it off through the win.
  EXPECT_FALSE(stairs.cam().enabled()) << "the follow camera stays off after the second capture";
}

TEST(LevelStairsTest, TheWalkthroughPushesFreezesTakesTheFanAndWinsWith400Coins) {
  StairsLevel stairs;
  stairs.Play("stairs.json", 16);

  // Any tag change counts as the capture here, as no tag value is given.
  const double pushed = stairs.First("tag", "surv1");
  const double fanTaken = stairs.First("tag", "fanGoal");
  ASSERT_GT(pushed, 0) << "the spirit never reached the first survivor";
  // The fan's trigger is switched on only at the release, so the fan can't be taken earlier than
  // that.
  ASSERT_GT(fanTaken, pushed + LevelStairs::kReleaseAfter) << "the released spirit never reached the fan";
  ExpectFirstSequence(stairs, pushed);
  ExpectSecondSequence(stairs, fanTaken, true);
  // The gun's particles go play, pause, play. First would find the original shot, so the resume is
  // read from the last event.
  const Json resumed = stairs.game.Trace("particle", "soldier2Gun").back();
  EXPECT_EQ(resumed["value"], "play");
  ExpectAt(resumed["t"].get<double>(), fanTaken, 0, "the frozen shot resumes");
  EXPECT_EQ(stairs.game.Trace("sound", "soldier2Gun").size(), 1u) << "the resumed shot is not heard again";

  // 100 at the push, then 100 and 200 from the second sequence: 400 in total, which must also be
  // the stored coin count.
  EXPECT_EQ(stairs.Awards(), (std::vector<int>{100, 100, 200}));
  EXPECT_EQ(stairs.game.settings->GetInt("Coins", 0), 400);
  EXPECT_TRUE(stairs.Active("hud/winScreen"));
  EXPECT_FALSE(stairs.Active("hud/loseScreen"));
  // The message is built only when the check fails, so `front()` is not called on an empty list.
  EXPECT_TRUE(stairs.game.Errors().empty()) << stairs.game.Errors().front();
}

TEST(LevelStairsTest, TheLoseWalkthroughLingersOnTheGuardedFloorAndLoses) {
  StairsLevel stairs;
  stairs.Play("stairs-lose.json", 5);

  // The loss comes before any capture, so there are no coins and no tag change on the survivor.
  EXPECT_GE(stairs.First("lose", "spirit"), 0);
  EXPECT_TRUE(stairs.Active("hud/loseScreen"));
  EXPECT_FALSE(stairs.Active("hud/winScreen"));
  EXPECT_TRUE(stairs.Awards().empty());
  EXPECT_LT(stairs.First("tag", "surv1"), 0) << "the survivor was never taken";
}

// Between the freeze and the second capture, the world waits for the spirit; the release's
// camera values replace the scene's.
TEST(LevelStairsTest, TheFirstSequenceTurnsTheSecondSoldierOnlyBetweenPushAndAimAndHoldsTheFreeze) {
  StairsLevel stairs;
  stairs.game.RunFrames(2);
  // Three distinct values, so the later check can tell that the release replaces height and depth
  // but keeps the sideways 1.
  stairs.cam().targetOffset = {1.f, 7.f, 9.f};
  // As the survivor's capture leaves the spirit.
  stairs.game.Get<Gameplay::CaptureObject>("spirit").LoseControlSilent();
  // The release is expected to show the spirit and give it control again, so both must be off
  // before the sequence starts.
  stairs.game.Find("spirit").SetActive(false);
  const double cause = stairs.game.Now();
  stairs.level().CaptureSurvival();

  const float startYaw = stairs.Yaw("soldier2");
  // Stops one frame short of the push. The next run adds that frame to kAimAfterPush and so ends
  // at the aim: (push - frame) + (aim + frame) = push + aim. The turn has to happen entirely
  // within that second run.
  stairs.game.Run(LevelStairs::kPushAfter - kFrame);
  EXPECT_FLOAT_EQ(stairs.Yaw("soldier2"), startYaw) << "turned before the push";
  stairs.game.Run(LevelStairs::kAimAfterPush + kFrame);
  const float aimedYaw = stairs.Yaw("soldier2");
  EXPECT_GT(std::abs(aimedYaw - startYaw), 10.f) << "never turned toward the second survivor";
  // Serves two purposes: the soldier must hold his yaw through it, and it carries the world past
  // the release that ExpectFirstSequence checks.
  stairs.game.Run(3);
  EXPECT_FLOAT_EQ(stairs.Yaw("soldier2"), aimedYaw) << "kept turning after the aim";

  ExpectFirstSequence(stairs, cause);
  // The fan must still stand, since only the second capture starts it.
  EXPECT_EQ(stairs.FanSpeed(), 0.f);
  EXPECT_EQ(stairs.game.Get<engine::Animator>("soldier2").speed(), 0.f);
  EXPECT_EQ(stairs.cam().targetOffset,
            (engine::Vec3{1.f, LevelStairs::kReleaseTargetOffsetHeight, LevelStairs::kReleaseTargetOffsetZ}));
  EXPECT_EQ(stairs.cam().Target(), &stairs.game.Find("spirit").transform());
  const engine::Vec3 spirit = stairs.game.Find("spirit").transform().position();
  const engine::Vec3 teleport = stairs.game.Find("teleport").transform().position();
  // Only x and z are compared; the spirit's height is not part of this check.
  EXPECT_NEAR(spirit.x, teleport.x, 1e-3);
  EXPECT_NEAR(spirit.z, teleport.z, 1e-3);
  EXPECT_EQ(stairs.Awards(), (std::vector<int>{100}));
}

TEST(LevelStairsTest, TheSecondSequenceRunsWholeWithoutTheFirst) {
  StairsLevel stairs;
  stairs.game.RunFrames(2);
  const double cause = stairs.game.Now();
  // Called with no first sequence before it, so nobody is frozen and the attention sign was never
  // shown.
  stairs.level().CaptureSoldier();
  stairs.game.Run(LevelStairs::kWinScreenAfter + 0.5);

  ExpectSecondSequence(stairs, cause, false);
  // The first sequence's 100 is missing, leaving the 100 and 200 of this one.
  EXPECT_EQ(stairs.Awards(), (std::vector<int>{100, 200}));
  EXPECT_TRUE(stairs.game.Errors().empty()) << stairs.game.Errors().front();
}

}  // namespace
}  // namespace game::testing
