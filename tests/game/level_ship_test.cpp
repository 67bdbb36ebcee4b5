/*
 * Plays the shipped ship level on simulated time and checks its stages: the duel between two
 * soldiers, the last soldier's walk to the plank, and the win or the loss. Walkthroughs cover
 * whole games, while direct calls into LevelShip start a single stage so that its edges can be
 * probed. The checks read event times from the world's trace after the run and compare them with
 * the capture or stop that caused them. A later stage depends on an earlier one, since the spirit
 * has to come back from the duel before it can take the last soldier.
 */
#include "game/gameplay/level_scripts/level_ship.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "game/movement/get_next_waypoint.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::LevelScripts::LevelShip;

constexpr double kFrame = GameWorld::kFrameTime;

// The shipped level, with the trace read as a player's screen would show it.
class ShipLevel {
 public:
  ShipLevel() { game.LoadSceneFile(AssetsRoot() / "scenes" / "ship.json"); }

  void Play(const char* walkthrough, double seconds) {
    game.FeedWalkthrough(AssetsRoot() / "walkthroughs" / walkthrough);
    game.Run(seconds);
  }

  // Time of the first event of `kind` on `object` whose param or value is `what` (any, when
  // null); -1 if none.
  double First(const char* kind, const char* object, const char* what = nullptr) {
    return game.First(kind, object, what);
  }
  // Time `object` (or one of its components) was first switched to `on`; -1 if never.
  double Switched(const char* kind, const char* object, bool on) {
    // The caller picks the kind: "active" for whole objects such as arrows, "enabled" for
    // components such as a capture trigger.
    for (const Json& e : game.Trace(kind, object))
      if (e["value"] == on) return e["t"].get<double>();
    return -1.0;
  }
  // The first tag event on a body marks its capture; -1 means that it was not captured.
  double CapturedAt(const char* body) { return First("tag", body); }
  std::vector<int> Awards() {
    std::vector<int> amounts;
    for (const Json& e : game.Trace("coins")) amounts.push_back(e["amount"].get<int>());
    return amounts;
  }
  bool Active(const char* id) { return game.Find(id).activeSelf(); }
  LevelShip& level() { return game.Get<LevelShip>("level"); }
  float Yaw(const char* id) { return engine::QuatToEuler(game.Find(id).transform().rotation()).y; }
  engine::Transform& At(const char* id) { return game.Find(id).transform(); }

  GameWorld game;
};

void ExpectAt(double actual, double cause, double offset, const char* what) {
  // Times of -1 stand for events that did not happen, so they are caught here before the
  // subtraction. The ASSERT ends this helper, not the calling test.
  ASSERT_GE(actual, 0) << what << " never happened";
  EXPECT_NEAR(actual - cause, offset, kFrame) << what;
}

struct Duel {
  // The object ids of both sides by role, so that one checker can follow the duel whichever
  // soldier was taken.
  const char *attacker, *victim, *attackerGun, *victimGun, *attackerZone, *victimZone;
};
// The two constants mirror each other: the soldier who is captured is the attacker, and guns and
// view zones change roles with him.
constexpr Duel kLeftAttacks{"leftSoldier", "rightSoldier", "leftGun", "rightGun", "leftViewZone", "rightViewZone"};
constexpr Duel kRightAttacks{"rightSoldier", "leftSoldier", "rightGun", "leftGun", "rightViewZone", "leftViewZone"};

// The duel, counted from the capture that started it.
void ExpectDuel(ShipLevel& ship, const Duel& d, double cause) {
  // The checks follow the duel's course, but each delay is counted from the capture, not from the
  // step before, so one late step does not shift the rest.
  ExpectAt(ship.Switched("enabled", d.attacker, false), cause, 0, "the attacker's capture trigger off");
  for (const char* goal : {"leftMarker", "rightMarker", "arrowTwo"})
    ExpectAt(ship.Switched("active", goal, false), cause, 0, goal);
  ExpectAt(ship.First("particle", d.attackerGun, "play"), cause, LevelShip::kAttackerFiresAfter, "the attacker fires");
  ExpectAt(ship.First("sound", d.attackerGun, "shot"), cause, LevelShip::kAttackerFiresAfter, "his shot is heard");
  ExpectAt(ship.First("particle", d.victimGun, "play"), cause, LevelShip::kVictimFiresAfter, "the victim fires back");
  ExpectAt(ship.First("trigger", d.victim, "Dying"), cause, LevelShip::kVictimDiesAfter, "the victim dies");
  ExpectAt(ship.Switched("active", d.victimZone, false), cause, LevelShip::kVictimDiesAfter, "the victim's sight");
  // The victim's trigger is timed by the attacker's end and not by his own death, unlike his view
  // zone above.
  ExpectAt(ship.Switched("enabled", d.victim, false), cause, LevelShip::kAttackerDiesAfter,
           "the victim's capture trigger off");
  ExpectAt(ship.First("trigger", d.attacker, "Suicide"), cause, LevelShip::kAttackerDiesAfter, "the attacker's end");
  ExpectAt(ship.Switched("active", d.attackerZone, false), cause, LevelShip::kAttackerDiesAfter,
           "the attacker's sight");
  // These must also be the last triggers, so that no later animation pulls a dead soldier back up.
  EXPECT_TRUE(ship.game.Triggers(d.attacker).back() == "Suicide" && ship.game.Triggers(d.victim).back() == "Dying");
  for (const char* next : {"spirit", "arrowThree", "lastSoldierMarker"})
    ExpectAt(ship.Switched("active", next, true), cause, LevelShip::kSpiritBackAfter, next);
}

TEST(LevelShipTest, TheWalkthroughWinsThroughTheDuelTheJumpAndTheDance) {
  ShipLevel ship;
  // Before play only the second arrow shows, the one that the duel hides; the third waits for the
  // spirit's return.
  EXPECT_FALSE(ship.Active("arrowOne"));
  EXPECT_TRUE(ship.Active("arrowTwo"));
  EXPECT_FALSE(ship.Active("arrowThree"));
  ship.Play("ship.json", 18);

  const double duel = ship.CapturedAt("leftSoldier");
  ASSERT_GT(duel, 0) << "the spirit never reached the left soldier";
  ExpectDuel(ship, kLeftAttacks, duel);

  const double taken = ship.CapturedAt("lastSoldier");
  // The last soldier can be taken only once the spirit is back, so an earlier time would mean that
  // the stages overlapped.
  ASSERT_GT(taken, duel + LevelShip::kSpiritBackAfter) << "the spirit never reached the last soldier";
  ExpectAt(ship.Switched("active", "arrowThree", false), taken, 0, "the last arrow hidden");
  double sentOff = -1;
  // Keeps the latest order to walk to the plank; the default of "" passes over agent events that
  // carry no target.
  for (const Json& e : ship.game.Trace("agent", "lastSoldier"))
    if (e.value("target", "") == "lastSoldierTarget") sentOff = e["t"].get<double>();
  ExpectAt(sentOff, taken, 0, "he leaves his patrol for the plank");
  ExpectAt(ship.Switched("active", "lastSoldierViewZone", false), taken, 0, "his sight");
  ExpectAt(ship.Switched("enabled", "mainCamera", false), taken, 0, "the follow camera off");
  EXPECT_TRUE(ship.game.Get<Movement::GetNextWaypoint>("lastSoldier").locked);

  double stopped = -1;
  // He may also stop on his patrol, so stops up to the capture are ignored and the last one after
  // it is taken as his arrival.
  for (const Json& e : ship.game.Trace("agent", "lastSoldier"))
    if (e.value("value", "") == "stop" && e["t"].get<double>() > taken) stopped = e["t"].get<double>();
  // A stop before this moment does not count as the final one, so the rest of the timeline depends
  // on his arriving later.
  ASSERT_GT(stopped, taken + LevelShip::kFinalViewArmedAfter) << "he never reached the plank";
  ExpectAt(ship.First("trigger", "lastSoldier", "JumpFwd"), stopped, 0, "he jumps where he stops");
  for (const char* dancer : {"surv1", "surv2", "surv3"})
    ExpectAt(ship.First("trigger", dancer, "ChickenDance"), stopped, 1.0, dancer);
  // The screen's delay starts with the dance, which itself comes 1 s after the stop, so the two
  // are added.
  ExpectAt(ship.First("active", "hud/winScreen"), stopped, 1.0 + LevelShip::kWinScreenAfter, "the win screen");

  // Round brackets make six entries of 100; braces would make a list of the two numbers 6 and 100.
  EXPECT_EQ(ship.Awards(), std::vector<int>(6, 100)) << "two soldiers, three dancers and the win";
  EXPECT_EQ(ship.game.settings->GetInt("Coins", 0), 600);
  EXPECT_FALSE(ship.Active("hud/loseScreen"));
  EXPECT_TRUE(ship.game.Errors().empty()) << ship.game.Errors().front();
}

TEST(LevelShipTest, TakingTheRightSoldierTurnsTheDuelRoundForTheSameCoins) {
  ShipLevel ship;
  // A direct call skips the capture itself, and ExpectDuel later looks for the spirit being
  // switched back on, which needs it to be off now.
  ship.game.Find("spirit").SetActive(false);  // as the capture leaves it
  const double cause = ship.game.Now();
  ship.level().CaptureRightSoldier();
  // The spirit's return is the last step of the duel, so two frames beyond it are enough to have
  // the whole sequence in the trace.
  ship.game.Run(LevelShip::kSpiritBackAfter + 2 * kFrame);
  ExpectDuel(ship, kRightAttacks, cause);
  // The duel alone pays for two soldiers; dancers and the win add nothing until the last stage.
  EXPECT_EQ(ship.Awards(), (std::vector<int>{100, 100}));
}

TEST(LevelShipTest, TheLoseWalkthroughLingersInTheSoldiersSight) {
  ShipLevel ship;
  ship.Play("ship-lose.json", 5);
  // Being seen by the left soldier's zone is the cause of the loss, so the test checks that the
  // spirit really entered it.
  EXPECT_GT(ship.First("zone", "leftViewZone", "spirit"), 0);
  EXPECT_TRUE(ship.Active("hud/loseScreen"));
  EXPECT_FALSE(ship.Active("hud/winScreen"));
  EXPECT_TRUE(ship.game.Trace("coins").empty());
}

// The soldiers stop turning in the first frame the look has lasted 1.75 s, before either shot.
TEST(LevelShipTest, TheSoldiersFaceEachOtherOnlyUntilTheLookEnds) {
  ShipLevel ship;
  ship.At("rightSoldier").SetPosition({4, 0, 3});  // off to one side, so the turn shows
  const float before = ship.Yaw("leftSoldier");
  ship.level().CaptureLeftSoldier();
  // Stops two frames before the look ends, while the soldiers must still be turning.
  ship.game.Run(LevelShip::kLookFor - 2 * kFrame);
  const float turning = ship.Yaw("leftSoldier");
  EXPECT_GT(std::abs(turning - before), 5.f);
  // Three frames cross the end of the look: two that still belong to it and one after it.
  ship.game.RunFrames(3);
  const float held = ship.Yaw("leftSoldier");
  // A changed yaw shows that the turn ran right up to the end and did not stop early.
  EXPECT_NE(held, turning) << "still turning in the last frame of the look";
  ship.game.Run(1);
  EXPECT_FLOAT_EQ(ship.Yaw("leftSoldier"), held);
}

// The bow-view glide ends at whichever comes first: arriving there or 2 s.
TEST(LevelShipTest, TheBowViewGlideStopsOnArrivalOrAfterTwoSeconds) {
  struct Case {
    const char* name;
    bool startThere;
    // For the camera already in place this is 0.2 s, far below the 2 s limit, so only the arrival
    // can have ended the glide. For the distant one it is one frame past the limit.
    double checkAfter;
  };
  for (const Case& c :
       {Case{"already there", true, 0.2}, Case{"far off", false, LevelShip::kCameraGlideFor + kFrame}}) {
    SCOPED_TRACE(c.name);
    ShipLevel ship;
    engine::Transform& camera = ship.At("mainCamera");
    engine::Transform& view = ship.At("cameraPosition");
    // Puts the view where the camera stands, so the glide has arrived as soon as it starts.
    if (c.startThere) view.SetPosition(camera.position());
    ship.level().CaptureLastSoldier();
    ship.game.Run(c.checkAfter);
    const engine::Vec3 stoppedAt = camera.position();
    // Moves the view away after the glide should have ended; if it were still running, the camera
    // would leave stoppedAt within the next half second.
    view.SetPosition(view.position() + engine::Vec3(0, 5, 0));
    ship.game.Run(0.5);
    EXPECT_LT(glm::distance(camera.position(), stoppedAt), 1e-4f) << "the glide went on";
  }
}

// A stop before the jump is armed keeps the walker's own stop animation, and a stop hook
// firing before the final view is armed does not win.
TEST(LevelShipTest, AStopTooSoonNeitherJumpsNorWins) {
  ShipLevel ship;
  ship.game.Run(1);  // on his patrol
  // Puts the plank's target where he stands, so he has arrived at once, long before the jump is
  // armed.
  ship.At("lastSoldierTarget").SetPosition(ship.At("lastSoldier").position());
  ship.level().CaptureLastSoldier();
  ship.game.Run(6);
  // The trace must hold a stop, or the missing jump below would prove nothing.
  EXPECT_GT(ship.First("agent", "lastSoldier", "stop"), 0);
  // A time below 0 is the -1 that First gives when there is no such event.
  EXPECT_LT(ship.First("trigger", "lastSoldier", "JumpFwd"), 0);
  EXPECT_LT(ship.First("trigger", "surv1", "ChickenDance"), 0);
  EXPECT_FALSE(ship.Active("hud/winScreen"));
  EXPECT_TRUE(ship.game.Trace("coins").empty());
}

}  // namespace
}  // namespace game::testing
