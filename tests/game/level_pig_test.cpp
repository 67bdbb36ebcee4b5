/*
 * Runs the shipped pig level on simulated time and checks when things happen in it. Input comes
 * either from a recorded walkthrough or from direct calls into LevelPig; the world writes events
 * to a trace, and the checks read that trace once the run is over. Expected times are offsets from
 * a cause found in the same trace, such as a capture or a kick, so they hold however long the
 * spirit takes to get there. Running has to come before reading, since an event that has not
 * happened yet reads as -1.
 */
#include "game/gameplay/level_scripts/level_pig.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::LevelScripts::LevelPig;

// The shipped level, with the trace read as a player's screen would show it.
class PigLevel {
 public:
  PigLevel() { game.LoadSceneFile(AssetsRoot() / "scenes" / "pig.json"); }

  // The input is queued first and played during Run, so `seconds` must cover the walk to the body
  // plus the longest delay checked after it; otherwise late events read as -1.
  void Play(const char* walkthrough, double seconds) {
    game.FeedWalkthrough(AssetsRoot() / "walkthroughs" / walkthrough);
    game.Run(seconds);
  }

  // Time of the first event of `kind` on `object` (with `param` or `value`, when given); -1 if none.
  double First(const char* kind, const char* object, const char* param = nullptr) {
    return game.First(kind, object, param);
  }
  std::vector<double> Times(const char* kind, const char* object, const char* param) {
    return game.Times(kind, object, param);
  }
  // A capture is recognised by the first tag event on the body. The result is -1 when it was not
  // captured, so tests assert that it is above 0 before using it as a cause.
  double CapturedAt(const char* body) { return First("tag", body); }
  // Time a component of `object` was first switched to `on`; -1 if never.
  double Switched(const char* object, bool on) {
    // Events with the other value are skipped, so an earlier switch in the opposite direction does
    // not count.
    for (const Json& e : game.Trace("enabled", object))
      if (e["value"] == on) return e["t"].get<double>();
    return -1.0;
  }
  int Shown(const char* screen) {
    // Hide events add 0, so a screen that is shown, hidden and shown again counts as 2.
    int shown = 0;
    for (const Json& e : game.Trace("active", screen)) shown += e["value"] == true;
    return shown;
  }
  std::vector<int> Awards() {
    std::vector<int> amounts;
    // Reads the size of each payment, not the running balance, so repeated awards stay visible as
    // separate entries.
    for (const Json& e : game.Trace("coins")) amounts.push_back(e["amount"].get<int>());
    return amounts;
  }
  bool Active(const char* id) { return game.Find(id).activeSelf(); }
  LevelPig& level() { return game.Get<LevelPig>("level"); }
  float Yaw(const char* id) { return engine::QuatToEuler(game.Find(id).transform().rotation()).y; }

  GameWorld game;
};

// The tolerance for event times: an event lands on a frame, so it may be up to one frame away from
// the exact sum of cause and offset.
constexpr double kFrame = GameWorld::kFrameTime;

// Checks that an event came `offset` seconds after its cause: with a cause at 2.0 and an offset of
// 1.0, it must lie within one frame of 3.0.
void ExpectAt(double actual, double cause, double offset, const char* what) {
  // A missing event arrives here as -1 and gets its own message instead of a puzzling time
  // difference. The ASSERT leaves this helper only; the calling test carries on with its other
  // checks.
  ASSERT_GE(actual, 0) << what << " never happened";
  EXPECT_NEAR(actual - cause, offset, kFrame) << what;
}

// The win sequence, counted from the call that started it; the pig's rolling is switched
// off only if it was rolling.
void ExpectWinSequence(PigLevel& pig, double cause, bool pigRolling) {
  ExpectAt(pig.Switched("mainCamera", false), cause, 0, "the follow camera switched off");
  ExpectAt(pig.First("trigger", "surv1", "ChickenDance"), cause, LevelPig::kDanceAfter, "the first survivor dances");
  ExpectAt(pig.First("trigger", "surv2", "ChickenDance"), cause, LevelPig::kDanceAfter, "the second survivor dances");
  // When the pig was not rolling there is no switch-off event, and Switched would give -1 and
  // fail, so the caller says which case applies.
  if (pigRolling) ExpectAt(pig.Switched("pig", false), cause, LevelPig::kDanceAfter, "the pig's rolling switched off");
  ExpectAt(pig.First("active", "hud/winScreen"), cause, LevelPig::kWinScreenAfter, "the win screen");
}

TEST(LevelPigTest, ThePigWalkthroughCapturesThePigAndWinsOnItsTimeline) {
  PigLevel pig;
  pig.Play("pig.json", 9);

  const double captured = pig.CapturedAt("pig");
  // Stops the test here, because with a capture time of -1 the offsets below would be measured
  // from nothing.
  ASSERT_GT(captured, 0) << "the spirit never reached the pig";
  ExpectAt(pig.First("clip", "pig", "play"), captured, 0, "the pig's clip");
  ExpectAt(pig.First("trigger", "solderUp", "Dying"), captured, LevelPig::kSoldiersDieAfter, "the upper soldier dies");
  ExpectAt(pig.First("trigger", "soldierDown", "Dying"), captured, LevelPig::kSoldiersDieAfter,
           "the lower soldier dies");
  ExpectWinSequence(pig, captured, true);

  EXPECT_EQ(pig.Awards(), (std::vector<int>{100, 100, 100, 100})) << "two dancers, then two soldiers";
  // The saved balance must agree with the trace: four awards of 100 make 400.
  EXPECT_EQ(pig.game.settings->GetInt("Coins", 0), 400);
  EXPECT_EQ(pig.Shown("hud/winScreen"), 1);
  EXPECT_FALSE(pig.Active("hud/loseScreen"));
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(pig.game.Errors().empty()) << pig.game.Errors().front();
}

TEST(LevelPigTest, TheSoldiersWalkthroughKicksTheLowerSoldierShakesTheTowerAndWinsOnce) {
  PigLevel pig;
  pig.Play("pig-soldiers.json", 13);

  // This route has three causes: the capture starts the lower soldier's firing, the kick kills
  // him, and the tower's shaking kills the upper one.
  const double captured = pig.CapturedAt("sirenHead");
  const double kicked = pig.First("trigger", "sirenHead", "Kick");
  const double towerShaken = pig.First("clip", "tower", "play");
  ASSERT_GT(captured, 0) << "the spirit never reached the siren head";
  ASSERT_GT(kicked, 0) << "the siren head never reached the lower soldier";
  ASSERT_GT(towerShaken, 0) << "the siren head never reached the tower";

  // The lower soldier fires every 0.75 s from the capture until the kick, never after.
  const std::vector<double> shots = pig.Times("particle", "soldierDownGun", "play");
  // Two shots are the least that show a repeating interval, and the ASSERT also keeps shots.back()
  // below from reading an empty list.
  ASSERT_GE(shots.size(), 2u);
  // The first shot comes one full interval after the capture, not with it, hence i + 1: shots are
  // due at 0.75 s, 1.5 s, 2.25 s and so on.
  for (size_t i = 0; i < shots.size(); ++i)
    EXPECT_NEAR(shots[i] - captured, LevelPig::kFirstSoldierShotEvery * (i + 1), kFrame) << "shot " << i;
  EXPECT_LT(shots.back(), kicked);
  // The times are compared exactly, without a tolerance, because flash and sound must fall in the
  // same frame.
  EXPECT_EQ(pig.Times("sound", "soldierDownGun", "shot"), shots) << "each shot is heard";

  ExpectAt(pig.First("trigger", "soldierDown", "Dying"), kicked, 0, "the lower soldier dies of the kick");
  ExpectAt(pig.First("trigger", "solderUp", "Dying"), towerShaken, 0, "the upper soldier falls with the tower");
  ExpectAt(pig.First("trigger", "sirenHead", "LeaveBody"), towerShaken, 0, "the spirit leaves the siren head");
  // The tower brings the second kill, so the win is counted from there and not from the kick. The
  // pig was not taken on this route, so no rolling is switched off.
  ExpectWinSequence(pig, towerShaken, false);

  EXPECT_EQ(pig.Awards(), (std::vector<int>{100, 100, 100, 100})) << "two soldiers, then two dancers";
  EXPECT_EQ(pig.game.settings->GetInt("Coins", 0), 400);
  // The tower finishes the pair of kills while other sequences may still be running, so the count
  // of shows is checked as well as the time of the first one.
  EXPECT_EQ(pig.Shown("hud/winScreen"), 1) << "exactly one win";
  EXPECT_FALSE(pig.Active("hud/loseScreen"));
  EXPECT_TRUE(pig.level().solderUpKilled && pig.level().soldierDownKilled);
  EXPECT_TRUE(pig.game.Errors().empty()) << pig.game.Errors().front();
}

TEST(LevelPigTest, TheLoseWalkthroughSendsTheSurvivorAtTheLowerSoldierAndTheTowerShootsHim) {
  PigLevel pig;
  pig.Play("pig-lose.json", 11);

  // This one capture is the cause of the whole lose sequence; the delays below are all counted
  // from it, not from one another.
  const double attacked = pig.CapturedAt("attackSurv");
  ASSERT_GT(attacked, 0) << "the spirit never reached the brave survivor";
  ExpectAt(pig.First("trigger", "soldierDown", "FallBack"), attacked, LevelPig::kLowerSoldierFallsAfter,
           "the lower soldier falls");
  ExpectAt(pig.First("particle", "solderUpGun", "play"), attacked, LevelPig::kUpperSoldierFiresAfter,
           "the upper soldier fires");
  ExpectAt(pig.First("sound", "solderUpGun", "shot"), attacked, LevelPig::kUpperSoldierFiresAfter, "the shot");
  ExpectAt(pig.First("trigger", "attackSurv", "Dying"), attacked, LevelPig::kAttackerDiesAfter, "the survivor dies");
  ExpectAt(pig.First("active", "hud/loseScreen"), attacked, LevelPig::kLoseScreenAfter, "the lose screen");

  // The lower soldier falls in this sequence too, but his FallBack pays nothing, unlike the Dying
  // of the winning routes.
  EXPECT_TRUE(pig.game.Trace("coins").empty());
  EXPECT_EQ(pig.Shown("hud/winScreen"), 0);
  EXPECT_TRUE(pig.game.Errors().empty()) << pig.game.Errors().front();
}

// The upper soldier turns to the attacker until he fires, then holds his aim.
TEST(LevelPigTest, TheUpperSoldierTurnsTowardTheAttackerUntilHeFires) {
  PigLevel pig;
  const float before = pig.Yaw("solderUp");
  // Called directly, so the attack starts at once and the firing delay counts from here.
  pig.level().SurvPushSoldier();
  // The extra frame makes sure the shot has been fired and the turn has ended before the aim is
  // read.
  pig.game.Run(LevelPig::kUpperSoldierFiresAfter + kFrame);
  const float aimed = pig.Yaw("solderUp");
  EXPECT_GT(std::abs(aimed - before), 10.f) << "he turned";
  // Moves the attacker away, so that a turn still running would change the yaw within the next
  // second.
  pig.game.Find("attackSurv").transform().SetPosition({8, 0, 19});
  pig.game.Run(1);
  EXPECT_FLOAT_EQ(pig.Yaw("solderUp"), aimed) << "no longer turning";
}

TEST(LevelPigTest, TheWinGlidesTheCameraToItsViewAndStopsThereAtTheWinScreen) {
  PigLevel pig;
  engine::Transform& camera = pig.game.Find("mainCamera").transform();
  engine::Transform& view = pig.game.Find("camTarget").transform();
  pig.level().Win();
  // Runs one frame past the win screen, the moment at which the glide must have ended.
  pig.game.Run(LevelPig::kWinScreenAfter + kFrame);
  EXPECT_LT(glm::distance(camera.position(), view.position()), 0.01f);
  // Lifting the view by 5 tells a finished glide from one that has merely arrived: a live glide
  // would follow it up.
  view.SetPosition(view.position() + engine::Vec3(0, 5, 0));
  pig.game.Run(1);
  // The camera had stopped within 0.01 of the old view, so the gap should be almost 5; 4.9 leaves
  // room for that remainder.
  EXPECT_LT(camera.position().y, view.position().y - 4.9f) << "the glide ended with the win screen";
}

// Direct calls into the script, as the scene's hooks would make them, each at its own time.
struct Call {
  // Seconds from the start of the case. Calls must be listed in ascending order, because the loop
  // runs the world forward by the difference; equal times are allowed.
  double at;
  void (LevelPig::*method)();
};

struct EdgeCase {
  const char* name;
  std::vector<Call> calls;
  bool noSoldiers;  // the pig capture's list of soldiers left empty
  std::vector<int> awards;
  std::vector<double> dancesAt;
  std::vector<double> winScreenAt;  // when it appears (showing it again changes nothing)
  // Whether the lose screen is active at the end of the run, at 8 s.
  bool lost;
};

// Takes the third case as an example: the kills at 0 s start a win with dances at 1 s and the
// screen at 4 s. The pig taken at 2 s starts another, with dances at 3 s and a screen due at 6 s
// that is already up, so only 4 is listed. The coins are two for the kills, two for the first
// dances, and four for the capture's own dancers and soldiers, eight in all.
TEST(LevelPigTest, EdgeCases) {
  // clang-format off
  // name, calls, no soldiers listed, awards, dances (first survivor), win screen shown, lost
  const std::vector<EdgeCase> cases = {
      {"the upper soldier killed twice pays once and does not win",
       {{0, &LevelPig::KillSoldierUp}, {1, &LevelPig::KillSoldierUp}}, false, {100}, {}, {}, false},
      {"both soldiers killed win once, from the second kill",
       {{0, &LevelPig::KillSoldierUp}, {2, &LevelPig::KillSoldierDown}, {3, &LevelPig::KillSoldierDown}}, false,
       {100, 100, 100, 100}, {3}, {6}, false},
      {"the pig taken after both kills runs a second win",
       {{0, &LevelPig::KillSoldierDown}, {0, &LevelPig::KillSoldierUp}, {2, &LevelPig::CapturePig}}, false,
       {100, 100, 100, 100, 100, 100, 100, 100}, {1, 3}, {4}, false},
      {"the pig taken with no soldiers listed still wins at 4 s", {{0, &LevelPig::CapturePig}}, true, {100, 100},
       {1}, {4}, false},
      {"an attack and a win both run to their screens", {{0, &LevelPig::SurvPushSoldier}, {1, &LevelPig::CapturePig}},
       false, {100, 100, 100, 100}, {2}, {5}, true},
  };
  // clang-format on
  for (const EdgeCase& c : cases) {
    // Adds the case name to any failure inside the loop, including those raised in the lambda
    // below.
    SCOPED_TRACE(c.name);
    // A fresh level for each case, so coins, kills and timers do not carry over.
    PigLevel pig;
    if (c.noSoldiers) pig.level().soldiers.clear();
    double now = 0;
    for (const Call& call : c.calls) {
      // Runs only the gap since the previous call: calls at 0, 2 and 3 s give runs of 0, 2 and 1
      // s.
      pig.game.Run(call.at - now);
      now = call.at;
      (pig.level().*call.method)();
    }
    // Brings each case to 8 s in total, past the latest expected screen at 6 s, so an unwanted
    // extra event would have time to show up.
    pig.game.Run(8 - now);
    EXPECT_EQ(pig.Awards(), c.awards);
    auto expectTimes = [](const std::vector<double>& actual, const std::vector<double>& expected, const char* what) {
      // Ends the lambda on a size mismatch, so the loop below does not index past the shorter
      // list.
      ASSERT_EQ(actual.size(), expected.size()) << what;
      for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], kFrame) << what << " " << i;
    };
    expectTimes(pig.Times("trigger", "surv1", "ChickenDance"), c.dancesAt, "dances");
    std::vector<double> shown;
    for (const Json& e : pig.game.Trace("active", "hud/winScreen"))
      if (e["value"] == true) shown.push_back(e["t"].get<double>());
    expectTimes(shown, c.winScreenAt, "win screen");
    EXPECT_EQ(pig.Active("hud/loseScreen"), c.lost);
  }
}

TEST(LevelPigTest, TheFirstSoldierStopsTurningAndFiringOnceTheSirenHeadKillsHim) {
  PigLevel pig;
  pig.level().SirenHeadKillSoldier();  // before any capture: nothing to stop
  // The kill before the capture must not keep the firing from starting now.
  pig.level().CaptureSirenHead();
  // At 1.6 s the shots of 0.75 s and 1.5 s have been fired and the next is due at 2.25 s, so the
  // kill falls between two shots.
  pig.game.Run(1.6);
  EXPECT_EQ(pig.Times("particle", "soldierDownGun", "play").size(), 2u);
  pig.level().SirenHeadKillSoldier();
  const float yaw = pig.Yaw("soldierDown");
  // Gives the soldier a new direction to turn to, so a turn that survived the kill would change
  // his yaw.
  pig.game.Find("sirenHead").transform().SetPosition({-6, 0, 15});
  // Without the stop, four more shots would fall into these 3 s, at 2.25, 3.0, 3.75 and 4.5 s
  // after the capture.
  pig.game.Run(3);
  EXPECT_EQ(pig.Times("particle", "soldierDownGun", "play").size(), 2u) << "no shot after the kill";
  EXPECT_FLOAT_EQ(pig.Yaw("soldierDown"), yaw) << "no turn after the kill";
  EXPECT_TRUE(pig.game.Errors().empty()) << pig.game.Errors().front();
}

TEST(LevelPigTest, ASceneMissingAPartTheSequencesUseIsRefused) {
  GameWorld game;
  try {
    // The camera and the gun carry the components their fields need, while the pig has none, so
    // the pig field is the one to be reported.
    game.LoadScene(R"([{"id": "pig"}, {"id": "cam", "components": [{"type": "Cameras.SmoothFollow"}]},
      {"id": "screen"}, {"id": "gun", "components": [{"type": "ParticleEmitter"}]},
      {"id": "level", "components": [{"type": "Gameplay.LevelScripts.LevelPig", "pig": "@pig",
        "cameraFollow": "@cam", "cameraTarget": "@screen", "winScreen": "@screen", "solderUp": "@screen",
        "solderUpBullet": "@gun", "soldierDown": "@screen", "attackSurv": "@screen", "loseScreen": "@screen",
        "sirenHead": "@screen", "firstSoldier": "@screen", "firstSoldierBullets": "@gun"}]}])");
    // Reached only if loading did not throw, which would mean that the missing part went
    // unnoticed.
    FAIL() << "loaded";
  } catch (const engine::SceneError& e) {
    // The message must name both the field and the missing component; searching for a substring
    // leaves the text around it free.
    EXPECT_NE(std::string(e.what()).find("LevelPig.pig: the object has no ClipPlayer"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace game::testing
