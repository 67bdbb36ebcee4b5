/*
 * Tests the shooting-range level script by recording what a game world does and comparing the
 * times of those events. The first tests load the shipped scene, feed recorded walkthroughs and
 * check each effect against its cause: a capture, a click, the last gate or a column's settling.
 * The later ones load a small scene written inline and call the script's methods directly, to
 * reach orders and repeats the walkthroughs don't. ShootRange wraps the world and turns trace
 * queries into times, where a negative time means the event never happened. The shared Expect
 * helpers build on those times, so a scene has to be loaded and run before they are called.
 */
#include "game/gameplay/level_scripts/level_shoot_range.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::LevelScripts::LevelShootRange;

constexpr double kFrame = GameWorld::kFrameTime;

// A scene's trace read as a player's screen would show it.
class ShootRange {
 public:
  void LoadShipped() { game.LoadSceneFile(AssetsRoot() / "scenes" / "shoot_range.json"); }
  void Play(const char* walkthrough, double seconds) {
    game.FeedWalkthrough(AssetsRoot() / "walkthroughs" / walkthrough);
    game.Run(seconds);
  }

  // Times of the events of `kind` on `object` whose param or value is `what` (any, when null).
  std::vector<double> Times(const char* kind, const char* object, const Json& what = nullptr) {
    return game.Times(kind, object, what);
  }
  // A negative result means no such event, which is why tests write EXPECT_LT(..., 0) to say that
  // something never happened.
  double First(const char* kind, const char* object, const Json& what = nullptr) {
    return game.First(kind, object, what);
  }
  // A capture shows in the trace as the body's tag turning into "Player"; a column loses that tag
  // again once it settles.
  double CapturedAt(const char* body) { return First("tag", body, "Player"); }
  // Gives only the first time an object was activated. For objects that are switched on or off
  // repeatedly, such as the spirit or the soldier's camera, use Times and pick the index.
  double Shown(const char* id) { return First("active", id, true); }
  double Hidden(const char* id) { return First("active", id, false); }
  // Amounts come in trace order, so comparing the whole vector checks the number of payments as
  // well as their sizes.
  std::vector<int> Awards() {
    std::vector<int> amounts;
    for (const Json& e : game.Trace("coins")) amounts.push_back(e["amount"].get<int>());
    return amounts;
  }
  bool Active(const char* id) { return game.Find(id).activeSelf(); }
  LevelShootRange& level() { return game.Get<LevelShootRange>("level"); }

  GameWorld game;
};

// Passes when `actual` lies within one frame of `cause + offset`: with a cause at 10 s and an
// offset of 4 s, 14 s give or take a frame. The negative "never happened" value is ruled out
// first, so a missing event gets its own message. The fatal assert leaves only this helper; the
// calling test carries on.
void ExpectAt(double actual, double cause, double offset, const std::string& what) {
  ASSERT_GE(actual, 0) << what << " never happened";
  EXPECT_NEAR(actual - cause, offset, kFrame) << what;
}

// The shooting stage as every walkthrough plays it: the soldier's capture, three shots, the
// three gates, and the soldier's end at the last gate.
void ExpectShootingStage(ShootRange& range) {
  const double captured = range.CapturedAt("soldier");
  ASSERT_GT(captured, 0) << "the spirit never reached the soldier";
  for (const char* shown : {"shootScreen", "shootLabel", "camSoldier"})
    ExpectAt(range.Shown(shown), captured, 0, std::string(shown) + " shown at the capture");
  ExpectAt(range.Hidden("mainCamera"), captured, 0, "the follow camera hidden at the capture");
  ExpectAt(range.Hidden("arrow0"), captured, 0, "the soldier's arrow hidden at the capture");
  // Takes the first hide on record, so the label must not be hidden earlier than its own timeout.
  ExpectAt(range.Times("active", "shootLabel", false).at(0), captured, LevelShootRange::kShootLabelFor,
           "the shoot label hidden");

  // The three lists are matched by index, so their sizes are asserted first; otherwise a missing
  // shot would make the loop read past the end.
  const std::vector<double> clicks = range.Times("click", "shootButton");
  ASSERT_EQ(clicks.size(), 3u);
  const std::vector<double> shots = range.Times("particle", "soldierGun", "play");
  const std::vector<double> sounds = range.Times("sound", "soldierGun", "shot");
  ASSERT_EQ(shots.size(), 3u);
  ASSERT_EQ(sounds.size(), 3u);
  for (size_t i = 0; i < clicks.size(); ++i) {
    ExpectAt(shots[i], clicks[i], 0, "shot " + std::to_string(i));
    ExpectAt(sounds[i], clicks[i], 0, "shot sound " + std::to_string(i));
  }

  // The walkthroughs pass gate3 last, so its disappearance serves as the cause for everything that
  // ends the stage. A walkthrough with another gate order would need a different cause here.
  const double lastGate = range.Hidden("gate3");
  for (const char* gate : {"gate1", "gate2"}) EXPECT_LT(range.Hidden(gate), lastGate) << gate;
  // Index 1, because an earlier hide is already on record: the camera is off from the start of the
  // level, as the start test checks.
  ExpectAt(range.Times("active", "camSoldier", false).at(1), lastGate, 0, "the soldier's camera hidden");
  ExpectAt(range.Times("active", "mainCamera", true).at(0), lastGate, 0, "the follow camera back");
  ExpectAt(range.Shown("spirit"), lastGate, 0, "the spirit released");
  for (const char* goal : {"arrow1", "arrow2", "arrow3", "column1Marker", "column2Marker", "column3Marker"})
    ExpectAt(range.Times("active", goal, true).at(0), lastGate, 0, std::string(goal) + " shown");
  ExpectAt(range.Hidden("shootScreen"), lastGate, 0, "the shoot screen hidden");
  ExpectAt(range.First("trigger", "soldier", "Suicide"), lastGate, 0, "the soldier's suicide");
  // The first coins in the trace belong to the soldier, since no VIP or survivor has been paid by
  // this point.
  ExpectAt(range.game.Trace("coins").at(0)["t"].get<double>(), lastGate, 0, "the soldier's coins");
}

// A column's capture: its clip at once, then 1.1 s later it settles onto the podium.
double ExpectColumnFalls(ShootRange& range, const char* column) {
  const double captured = range.CapturedAt(column);
  // EXPECT rather than ASSERT, because a fatal assert can't be used in a function that returns a
  // value.
  EXPECT_GT(captured, 0) << column << " never captured";
  ExpectAt(range.First("clip", column, "play"), captured, 0, std::string(column) + " clip");
  // Computed from the capture, not read from the trace, so the untagging and the move to the
  // podium are both held to the same expected moment. Callers use the returned time as the moment
  // of the column's check, when the level decides between win, loss and another try.
  const double settled = captured + LevelShootRange::kColumnSettlesAfter;
  ExpectAt(range.First("tag", column, "Untagged"), settled, 0, std::string(column) + " untagged");
  ExpectAt(range.First("parent", column, "podium"), settled, 0, std::string(column) + " on the podium");
  return settled;
}

// `check` is the settling time of the column that decided the level. The survivors dance at that
// moment, while the win screen follows only after its delay, so the run has to last at least that
// much longer.
void ExpectWin(ShootRange& range, double check) {
  for (const char* surv : {"surv1", "surv2"})
    ExpectAt(range.First("trigger", surv, "ChickenDance"), check, 0, std::string(surv) + " dances");
  ExpectAt(range.Shown("hud/winScreen"), check, LevelShootRange::kWinScreenAfter, "the win screen");
  EXPECT_LT(range.Shown("hud/loseScreen"), 0) << "the lose screen was shown";
}

TEST(LevelShootRangeTest, StartShowsOnlyTheWayToTheSoldier) {
  ShootRange range;
  range.LoadShipped();
  // No walkthrough is fed, so this is the state before any player input.
  range.game.RunFrames(1);
  EXPECT_FALSE(range.Active("camSoldier"));
  EXPECT_TRUE(range.Active("mainCamera"));
  EXPECT_TRUE(range.Active("arrow0"));
  EXPECT_TRUE(range.Active("soldier/marker"));
  for (const char* later : {"arrow1", "arrow2", "arrow3", "column1Marker", "column2Marker", "column3Marker"})
    EXPECT_FALSE(range.Active(later)) << later;
}

TEST(LevelShootRangeTest, TheWinWalkthroughKillsBothVipsAndWinsAtTheSecondColumn) {
  ShootRange range;
  range.LoadShipped();
  range.Play("shoot_range.json", 22);

  ExpectShootingStage(range);
  const double first = ExpectColumnFalls(range, "column1");
  // Index 0 is the release at the last gate, checked in ExpectShootingStage; index 1 is the one
  // after the first column's check.
  ExpectAt(range.Times("active", "spirit", true).at(1), first, 0, "the spirit released for the next column");
  const double vip1 = range.First("trigger", "vip1", "Dying");
  ASSERT_GT(vip1, 0) << "the first column missed";
  // The VIP has to be hit while the column is still falling, because the dead are counted when it
  // settles.
  EXPECT_LT(vip1, first);
  const double second = ExpectColumnFalls(range, "column2");
  ASSERT_GT(range.First("trigger", "vip2", "Dying"), 0) << "the second column missed";
  ExpectWin(range, second);
  EXPECT_LT(range.CapturedAt("column3"), 0) << "the level went on after the win";
  // Looks at the last trigger of each VIP: a FallBack sent after Dying would take its place there.
  EXPECT_TRUE(range.game.Triggers("vip1").back() == "Dying" && range.game.Triggers("vip2").back() == "Dying")
      << "a dead VIP fell back";
  // Five payments of 100: the soldier, the two VIPs and the two survivors.
  EXPECT_EQ(range.Awards(), (std::vector<int>{100, 100, 100, 100, 100}));
  EXPECT_TRUE(range.Active("hud/winScreen"));
}

TEST(LevelShootRangeTest, TheOneDeadWalkthroughWinsAfterAllColumnsAndTheLivingVipFallsBack) {
  ShootRange range;
  range.LoadShipped();
  range.Play("shoot_range-one.json", 24);

  ExpectShootingStage(range);
  // This walkthrough takes the columns in the order 3, 1, 2, so "first" and "second" below refer
  // to the order of capture, not to the column's number.
  const double first = ExpectColumnFalls(range, "column3");
  const double second = ExpectColumnFalls(range, "column1");
  const double third = ExpectColumnFalls(range, "column2");
  ExpectAt(range.Times("active", "spirit", true).at(1), first, 0, "the spirit released after the first column");
  ExpectAt(range.Times("active", "spirit", true).at(2), second, 0, "the spirit released after the second column");
  // Three releases: one at the last gate and one after each of the two undecided checks. The third
  // check ends the level and brings no fourth.
  EXPECT_EQ(range.Times("active", "spirit", true).size(), 3u) << "the spirit came back after the last column";
  EXPECT_GT(range.First("trigger", "vip2", "Dying"), 0);
  EXPECT_LT(range.First("trigger", "vip1", "Dying"), 0);
  ExpectWin(range, third);
  ExpectAt(range.First("trigger", "vip1", "FallBack"), third, 0, "the living VIP falls back");
  EXPECT_LT(range.First("trigger", "vip2", "FallBack"), 0) << "the dead VIP fell back";
  // One payment fewer than in the full win, as vip1 lives: the soldier, vip2 and the two
  // survivors.
  EXPECT_EQ(range.Awards(), (std::vector<int>{100, 100, 100, 100}));
  EXPECT_TRUE(range.Active("hud/winScreen"));
}

TEST(LevelShootRangeTest, TheLoseWalkthroughMissesWithEveryColumnAndLoses) {
  ShootRange range;
  range.LoadShipped();
  range.Play("shoot_range-lose.json", 30);

  ExpectShootingStage(range);
  ExpectColumnFalls(range, "column1");
  ExpectColumnFalls(range, "column2");
  const double third = ExpectColumnFalls(range, "column3");
  ExpectAt(range.Shown("hud/loseScreen"), third, LevelShootRange::kLoseScreenAfter, "the lose screen");
  EXPECT_LT(range.Shown("hud/winScreen"), 0);
  // "Idle" as the sole trigger shows that nobody died, fell back or danced.
  for (const char* body : {"vip1", "vip2", "surv1", "surv2"})
    EXPECT_EQ(range.game.Triggers(body), std::vector<std::string>{"Idle"}) << body;
  // Only the soldier pays; a loss gives nothing to the survivors.
  EXPECT_EQ(range.Awards(), std::vector<int>{100});
  EXPECT_TRUE(range.Active("hud/loseScreen"));
}

TEST(LevelShootRangeTest, ThePodiumPadEasesTheViewAndLeavingItRestoresTheFollowCamera) {
  ShootRange range;
  range.LoadShipped();
  range.Play("shoot_range-one.json", 12);

  // Entering and leaving the pad are read from the follow camera being switched off and on again.
  const double entered = range.First("enabled", "mainCamera", false);
  const double left = range.First("enabled", "mainCamera", true);
  ASSERT_GT(entered, 0) << "the walkthrough never crossed the pad";
  ASSERT_GT(left, entered);
  // Half a second after the replay the field of view must match the follow value exactly; a podium
  // motion still running would have pulled it away.
  range.game.Run(0.5);
  EXPECT_FLOAT_EQ(range.game.Get<engine::Camera>("mainCamera").fieldOfView(), LevelShootRange::kFollowFieldOfView);
}

// ---- edge cases on a small range: the script alone, called as the scene's hooks would.

constexpr const char* kSmallRange = R"([
  {"id": "hud", "template": "LevelHud"},
  {"id": "shootScreen", "active": false}, {"id": "shootLabel", "active": false},
  {"id": "gun", "components": [{"type": "ParticleEmitter", "loop": false}, {"type": "SoundSource", "sound": "shot"}]},
  {"id": "spirit", "tag": "Player", "components": [{"type": "Gameplay.CaptureObject"}]},
  {"id": "cam", "tag": "MainCamera", "position": [0, 5, -5], "components": [{"type": "Camera", "fieldOfView": 65},
    {"type": "Cameras.SmoothFollow", "target": "@spirit"}]},
  {"id": "camSoldier", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"id": "soldier", "template": "Soldier", "position": [0, 0, 4]},
  {"id": "a0"}, {"id": "a1"}, {"id": "a2"}, {"id": "a3"},
  {"id": "m0"}, {"id": "m1"}, {"id": "m2"}, {"id": "m3"},
  {"id": "c1", "position": [-8, 0, 0], "components": [{"type": "RigidBody", "isKinematic": true}, {"type": "ClipPlayer", "keys": [{"t": 0, "scale": [1, 1, 1]}, {"t": 0.5, "scale": [1, 1, 1]}]}]},
  {"id": "c2", "position": [-8, 0, 3], "components": [{"type": "RigidBody", "isKinematic": true}, {"type": "ClipPlayer", "keys": [{"t": 0, "scale": [1, 1, 1]}, {"t": 0.5, "scale": [1, 1, 1]}]}]},
  {"id": "c3", "position": [-8, 0, 6], "components": [{"type": "RigidBody", "isKinematic": true}, {"type": "ClipPlayer", "keys": [{"t": 0, "scale": [1, 1, 1]}, {"t": 0.5, "scale": [1, 1, 1]}]}]},
  {"id": "vip1", "template": "Survivor", "position": [8, 0, 0]},
  {"id": "vip2", "template": "Survivor", "position": [8, 0, 3]},
  {"id": "surv1", "template": "Survivor", "position": [8, 0, 6]},
  {"id": "podium", "position": [0, 0, 20]}, {"id": "podiumView", "position": [0, 10, 10]},
  {"id": "level", "components": [{"type": "Gameplay.LevelScripts.LevelShootRange",
    "shootScreen": "@shootScreen", "winScreen": "@hud/winScreen", "loseScreen": "@hud/loseScreen",
    "shootLabel": "@shootLabel", "shootParticles": "@gun", "spoke": "@spirit", "cam": "@cam",
    "soldier": "@soldier", "camSoldier": "@camSoldier",
    "arrows": ["@a0", "@a1", "@a2", "@a3"], "markers": ["@m0", "@m1", "@m2", "@m3"],
    "columns": ["@c1", "@c2", "@c3"], "columnsUsed": [false, false, false],
    "vipDead": [false, false], "vips": ["@vip1", "@vip2"], "survs": ["@surv1"],
    "podium": "@podium", "podiumCameraTarget": "@podiumView"}]}
])";

// Fixture for tests that call the level's methods themselves: no walkthrough is fed, so nothing
// but the test drives the script.
class SmallRange : public ::testing::Test {
 protected:
  void SetUp() override {
    range.game.LoadScene(kSmallRange);
    range.game.RunFrames(1);
  }
  LevelShootRange& level() { return range.level(); }
  // The first `columns` column methods in turn, each after the capture has hidden the spirit
  // and each followed by its check.
  void DropColumns(int columns) {
    // Holds exactly three entries, so `columns` must not exceed 3.
    void (LevelShootRange::*drop[])() = {&LevelShootRange::CaptureColumnOne, &LevelShootRange::CaptureColumnTwo,
                                         &LevelShootRange::CaptureColumnThree};
    for (int i = 0; i < columns; ++i) {
      // No real capture takes place here, so the spirit is hidden by hand. A release then shows up
      // as an activation in the trace, which Outcomes counts.
      range.game.Find("spirit").SetActive(false);
      (level().*drop[i])();
      // Waits 0.1 s past the settling, so each column's check is over before the next column
      // drops.
      range.game.Run(LevelShootRange::kColumnSettlesAfter + 0.1);
    }
  }
  ShootRange range;
};

TEST_F(SmallRange, GatesInAnyOrderEndTheShootingAtTheLastMissingOneAndALateGateEndsItAgain) {
  using Gate = void (LevelShootRange::*)();
  const Gate one = &LevelShootRange::GateOne, two = &LevelShootRange::GateTwo, three = &LevelShootRange::GateThree;
  // The last order repeats GateTwo: two, two, three are three calls but only two different gates,
  // so the shooting must not end before GateOne.
  const std::vector<std::vector<Gate>> orders = {{one, two, three}, {three, one, two}, {two, two, three, one}};
  for (const std::vector<Gate>& order : orders) {
    // Each order needs its own world, because passed gates are remembered by the level.
    ShootRange fresh;
    fresh.game.LoadScene(kSmallRange);
    fresh.game.RunFrames(1);
    // Passes all gates but the final one of the order, so the soldier must still be idle
    // afterwards.
    for (size_t i = 0; i + 1 < order.size(); ++i) (fresh.level().*order[i])();
    EXPECT_TRUE(fresh.game.Triggers("soldier") == std::vector<std::string>{"Idle"}) << "ended before the last gate";
    (fresh.level().*order.back())();
    EXPECT_EQ(fresh.game.Triggers("soldier").back(), "Suicide");
    EXPECT_EQ(fresh.Awards(), std::vector<int>{100});
    // With all three gates already passed, one more call runs the ending again, giving a second
    // Suicide and a second 100 coins.
    fresh.level().GateTwo();
    EXPECT_EQ(fresh.Times("trigger", "soldier", "Suicide").size(), 2u);
    EXPECT_EQ(fresh.Awards(), (std::vector<int>{100, 100}));
  }
}

TEST_F(SmallRange, AVipDiesOncePaidOnce) {
  // The second hit on a dead VIP must leave no trace, neither a trigger nor coins.
  level().VipOne();
  level().VipOne();
  EXPECT_EQ(range.Times("trigger", "vip1", "Dying").size(), 1u);
  EXPECT_EQ(range.Awards(), std::vector<int>{100});
}

// One row of the outcome table: which VIPs are hit, how many columns then drop, and what the level
// should make of it.
struct Outcome {
  const char* name;
  int columns;
  std::vector<int> vipsHitBefore;  // 0 = VipOne, 1 = VipTwo, hit before the first column
  const char* shown;               // screen expected, or null
  // Seconds from the last column's check to the screen; not read when `shown` is null.
  double shownAfterCheck;
  int spiritReleases;  // by the undecided checks
};

class Outcomes : public SmallRange, public ::testing::WithParamInterface<Outcome> {};

TEST_P(Outcomes, TheDeadCountAtEachColumnCheckDecides) {
  const Outcome& o = GetParam();
  for (int vip : o.vipsHitBefore) vip == 0 ? level().VipOne() : level().VipTwo();
  DropColumns(o.columns);
  // Longer than the longest delay in the table, 4 s, so a screen that is due has appeared and one
  // that is not has had its chance.
  range.game.Run(5);
  // A column joins the podium at the moment of its check, so that event on the last dropped column
  // gives the time of the deciding check.
  const double lastCheck = range.First("parent", o.columns == 1 ? "c1" : o.columns == 2 ? "c2" : "c3", "podium");
  if (o.shown) {
    ExpectAt(range.Shown(o.shown), lastCheck, o.shownAfterCheck, o.shown);
  } else {
    EXPECT_LT(range.Shown("hud/winScreen"), 0);
    EXPECT_LT(range.Shown("hud/loseScreen"), 0);
  }
  // No gate is passed in these rows, so the count holds only the releases after undecided checks,
  // without the extra one the walkthroughs get at the last gate.
  EXPECT_EQ(static_cast<int>(range.Times("active", "spirit", true).size()), o.spiritReleases);
}

// The rule behind the rows: two dead wins at any check; one dead wins only once all three columns
// are down; none dead after three loses. With one dead and two columns dropped, both checks stay
// undecided, hence two releases and no screen. The delays are written as plain numbers, so a
// changed delay in the script makes a row fail.
INSTANTIATE_TEST_SUITE_P(
    LevelShootRangeTest, Outcomes,
    ::testing::Values(Outcome{"AllDeadAtTheFirstCheckWinsAtOnce", 1, {0, 1}, "hud/winScreen", 4.0, 0},
                      Outcome{"OneDeadWithColumnsLeftGoesOn", 2, {0}, nullptr, 0, 2},
                      Outcome{"AllColumnsOneDeadWins", 3, {1}, "hud/winScreen", 4.0, 2},
                      Outcome{"AllColumnsNoneDeadLosesAfterThreeSeconds", 3, {}, "hud/loseScreen", 3.0, 2}),
    [](const ::testing::TestParamInfo<Outcome>& test) { return std::string(test.param.name); });

TEST_F(SmallRange, TheWinFallsBackOnlyTheLivingVipsAndPaysEachSurvivor) {
  level().VipTwo();
  DropColumns(3);
  EXPECT_EQ(range.game.Triggers("vip1").back(), "FallBack");
  EXPECT_EQ(range.game.Triggers("vip2").back(), "Dying");
  EXPECT_EQ(range.game.Triggers("surv1").back(), "ChickenDance");
  // One payment for vip2 and one for surv1, the only survivor listed in this scene. The soldier's
  // coins are absent because no gate was passed.
  EXPECT_EQ(range.Awards(), (std::vector<int>{100, 100}));
}

TEST_F(SmallRange, AVipHitAfterTheLastCheckChangesNothing) {
  DropColumns(3);
  // Comes 0.1 s after the last check, while the lose screen is still pending. Had this hit
  // counted, one dead after three columns would have been a win.
  level().VipOne();
  range.game.Run(5);
  EXPECT_GT(range.Shown("hud/loseScreen"), 0);
  EXPECT_LT(range.Shown("hud/winScreen"), 0);
  EXPECT_EQ(range.Times("trigger", "surv1", "ChickenDance").size(), 0u);
}

TEST_F(SmallRange, LeavingThePodiumWithoutEnteringRestoresTheFollowCamera) {
  auto& follow = range.game.Get<Cameras::SmoothFollow>("cam");
  auto& lens = range.game.Get<engine::Camera>("cam");
  // Both values are moved away from the follow view first, so the checks below can pass only if
  // ExitPodiumZone restores them without a prior EnterPodiumZone.
  follow.SetEnabled(false);
  lens.SetFieldOfView(30);
  level().ExitPodiumZone();
  EXPECT_TRUE(follow.enabled());
  EXPECT_FLOAT_EQ(lens.fieldOfView(), LevelShootRange::kFollowFieldOfView);
}

// One podium motion eases 65 toward 80 by clamp01(dt * 3) a frame; entering again must not add a second.
TEST_F(SmallRange, ReenteringThePodiumReplacesTheMotion) {
  auto& lens = range.game.Get<engine::Camera>("cam");
  level().EnterPodiumZone();
  range.game.RunFrames(5);
  level().EnterPodiumZone();
  range.game.RunFrames(5);
  // Repeats the easing for 5 + 5 frames as a single motion. With a frame of 1/60 s each step
  // covers 0.05 of what is left, so 65 becomes 65.75 and, after ten steps, about 71.02. A second
  // motion running from the re-entry on would make it about 73.05, far outside the tolerance.
  float expected = LevelShootRange::kFollowFieldOfView;
  for (int i = 0; i < 10; ++i)
    expected += (LevelShootRange::kPodiumFieldOfView - expected) * (static_cast<float>(kFrame) * 3.f);
  EXPECT_NEAR(lens.fieldOfView(), expected, 1e-3);
  EXPECT_FALSE(range.game.Get<Cameras::SmoothFollow>("cam").enabled());
  const engine::Vec3 view = range.game.Find("cam").transform().position();
  // The camera starts at height 5 and the podium view lies at 10, so any greater height shows it
  // is on its way.
  EXPECT_GT(view.y, 5.f) << "the camera did not glide toward the podium view";
}

TEST(LevelShootRangeTest, ASceneWithShortArraysIsRefusedNamingTheField) {
  std::string scene = kSmallRange;
  // Has to match the text in kSmallRange character for character; otherwise `find` returns npos
  // and `replace` throws before the scene is loaded.
  const std::string full = R"("columnsUsed": [false, false, false])";
  scene.replace(scene.find(full), full.size(), R"("columnsUsed": [false, false])");
  GameWorld game;
  try {
    game.LoadScene(scene);
    // FAIL records a failure and returns without throwing, so the catch below sees only what
    // LoadScene threw.
    FAIL() << "the scene was accepted";
  } catch (const std::exception& e) {
    // The message must give the field, the required count and the actual count, so that the author
    // of a scene can find the mistake.
    EXPECT_NE(std::string(e.what()).find("columnsUsed: needs at least 3 entries, has 2"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace game::testing
