/*
 * Plays the guillotine level in a test world and checks when things happen in it. A scene is
 * loaded, then driven by a recorded walkthrough or by calling the level script directly, and the
 * world runs on for a set time. The checks then read the recorded trace: they find the event that
 * starts a sequence, such as a capture, and measure the later events from it, give or take one
 * frame. The shipped scene serves the win, lose and turning tests, while a small generated scene
 * serves the edge cases and the scenes that must be refused.
 */
#include "game/gameplay/level_scripts/level_guillotine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::LevelScripts::LevelGuillotine;
using L = LevelGuillotine;

// One frame is the tolerance for event times, because the world advances in whole frames and an
// event due between two of them shows up at the next.
constexpr double kFrame = GameWorld::kFrameTime;

// A level loaded into a test world, with the trace read as a player's screen would show it.
class Guillotine {
 public:
  // An empty string picks the shipped scene. A load error leaves the constructor as an exception,
  // which the refused-scene test relies on.
  explicit Guillotine(const std::string& sceneJson = {}) {
    if (sceneJson.empty())
      game.LoadSceneFile(AssetsRoot() / "scenes" / "guillotine.json");
    else
      game.LoadScene(sceneJson);
  }

  // The input is queued before the clock moves, so `seconds` covers the whole walkthrough and
  // whatever follows it.
  void Play(const char* walkthrough, double seconds) {
    game.FeedWalkthrough(AssetsRoot() / "walkthroughs" / walkthrough);
    game.Run(seconds);
  }

  // Times of the events of `kind` on `object` whose param (or string value) is `what`.
  std::vector<double> Times(const char* kind, const char* object, const char* what) {
    return game.Times(kind, object, what);
  }
  // Negative when there is no such event, which is why callers test the result before using it as
  // a base time.
  double First(const char* kind, const char* object, const char* what) { return game.First(kind, object, what); }
  // Time `object` (or one of its components) was first switched to `on`; -1 if never.
  double Switched(const char* kind, const char* object, bool on) {
    // The first match in trace order wins, so switching the object to the same state again later
    // does not change the answer.
    for (const Json& e : game.Trace(kind, object))
      if (e["value"] == on) return e["t"].get<double>();
    return -1.0;
  }
  // A capture is recognised by the body being tagged Player.
  double CapturedAt(const char* body) { return First("tag", body, "Player"); }
  std::vector<int> Awards() {
    std::vector<int> amounts;
    for (const Json& e : game.Trace("coins")) amounts.push_back(e["amount"].get<int>());
    return amounts;
  }
  bool Active(const char* id) { return game.Find(id).activeSelf(); }
  float Yaw(const char* id) { return engine::QuatToEuler(game.Find(id).transform().rotation()).y; }
  LevelGuillotine& level() { return game.Get<LevelGuillotine>("level"); }

  GameWorld game;
};

void ExpectAt(double actual, double cause, double offset, const std::string& what) {
  // The -1 of an event that did not happen must not be compared as a time. A failed ASSERT returns
  // from this helper alone, so the calling test goes on to its next check.
  ASSERT_GE(actual, 0) << what << " never happened";
  // With a cause at 2 s and an offset of 3.1 s, the event has to come at 5.1 s, within a frame.
  // `cause` is taken as it is, so callers make sure first that it happened.
  EXPECT_NEAR(actual - cause, offset, kFrame) << what;
}

// The anchor `surv` counts as one of the team here. The lose test lists the first three by hand,
// because there the anchor falls back while the others pull.
const char* const kTeam[] = {"team1", "team2", "team3", "surv"};
const char* const kOtherTeam[] = {"opp1", "opp2", "opp3", "opp4"};

TEST(LevelGuillotineTest, TheLevelOpensWithArrowsToTheSoldierAndTheAnchorOnly) {
  Guillotine level;
  level.game.RunFrames(1);
  EXPECT_TRUE(level.Active("arrowSoldier"));
  EXPECT_TRUE(level.Active("arrowAnchor"));
  EXPECT_FALSE(level.Active("arrowBlade"));
}

TEST(LevelGuillotineTest, TheWinWalkthroughPushesTheButtonAndWinsOnItsTimeline) {
  Guillotine level;
  // The win screen comes 10.5 s after the capture, so 14 s is enough as long as the spirit reaches
  // the soldier within the first 3.5 s.
  level.Play("guillotine.json", 14);

  const double pushed = level.CapturedAt("soldier");
  ASSERT_GT(pushed, 0) << "the spirit never reached the soldier";
  for (const char* arrow : {"arrowSoldier", "arrowAnchor"})
    ExpectAt(level.Switched("active", arrow, false), pushed, 0, arrow);
  ExpectAt(level.First("trigger", "soldier", "PushButton"), pushed, L::kButtonPushedAfter, "the button pushed");
  // The plain numbers below count from the push. The edge cases show the win screen at 10.5 s
  // after PushButton but 9.25 s after CaptureGuillotine, so the guillotine part starts 1.25 s in
  // and the blade, at 2.25 s, drops 1 s into it.
  const double guillotine = pushed + L::kGuillotineAfter;
  ExpectAt(level.First("clip", "camTarget", "play"), guillotine, 0, "the camera target moves");
  ExpectAt(level.First("clip", "blade", "play"), pushed, 2.25, "the blade drops");
  for (const char* body : kTeam)
    ExpectAt(level.First("trigger", body, "FallBack"), pushed, 3.1, body + std::string(" falls back"));
  for (const char* rope : {"ropeLeft", "ropeRight"}) ExpectAt(level.First("clip", rope, "play"), pushed, 3.1, rope);
  for (const char* walker : {"surv0", "helper"})
    ExpectAt(level.Switched("enabled", walker, true), pushed, 4.25, walker + std::string(" sets off"));
  for (const char* body : kTeam)
    ExpectAt(level.First("trigger", body, "ChickenDance"), pushed, 6, body + std::string(" dances"));
  ExpectAt(level.Switched("active", "hud/winScreen", true), pushed, 10.5, "the win screen");

  // The coins: one per body as the team falls back, then one for the dance.
  std::vector<double> paidAt;
  for (const Json& e : level.game.Trace("coins")) paidAt.push_back(e["t"].get<double>());
  // Has to be an ASSERT: `paidAt` comes from the same events, so five awards guarantee that
  // indexes 0 to 4 below exist.
  ASSERT_EQ(level.Awards(), (std::vector<int>{100, 100, 100, 100, 100}));
  for (int i = 0; i < 4; ++i) ExpectAt(paidAt[i], pushed, 3.1, "fall-back coins");
  ExpectAt(paidAt[4], pushed, 6, "dance coins");
  EXPECT_EQ(level.game.settings->GetInt("Coins", 0), 500);

  // The walkers' stops chain the scene's own hooks: the first dances, the second brings the
  // beaten team down while the soldier turns to watch.
  ExpectAt(level.First("trigger", "surv0", "ChickenDance"), level.First("agent", "surv0", "stop"),
           L::kWalkerDancesAfter, "the walking survivor dances");
  const double helperStopped = level.First("agent", "helper", "stop");
  for (const char* body : kOtherTeam)
    ExpectAt(level.First("trigger", body, "FallBackDown"), helperStopped, L::kFallDownAfter,
             body + std::string(" falls"));
  EXPECT_NEAR(level.Yaw("soldier"), L::kFallDownYaw, 0.01f);
  // A walk has no timer of its own, so the helper's arrival is only bounded by the win screen's
  // time and not pinned to an offset.
  EXPECT_LT(helperStopped, pushed + 10.5) << "the beaten team falls before the win screen";

  EXPECT_TRUE(level.Active("hud/winScreen"));
  EXPECT_FALSE(level.Active("hud/loseScreen"));
  // Compares addresses: the camera must follow this object's own transform, so that the clip
  // played on it carries the camera along.
  EXPECT_EQ(level.game.Get<Cameras::SmoothFollow>("mainCamera").Target(), &level.game.Find("camTarget").transform());
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(level.game.Errors().empty()) << level.game.Errors().front();
}

TEST(LevelGuillotineTest, TheLoseWalkthroughTakesTheAnchorAndTheOtherTeamWins) {
  Guillotine level;
  level.Play("guillotine-lose.json", 11);

  const double taken = level.CapturedAt("surv");
  ASSERT_GT(taken, 0) << "the spirit never reached the anchor";
  for (const char* arrow : {"arrowSoldier", "arrowAnchor"})
    ExpectAt(level.Switched("active", arrow, false), taken, 0, arrow);
  // With the follow camera off, nothing pulls the view back while it glides to `loseView`, where
  // the end of this test expects it.
  ExpectAt(level.Switched("enabled", "mainCamera", false), taken, 0, "the follow camera stops");
  ExpectAt(level.Switched("enabled", "surv0", false), taken, 0, "the walking survivor's agent stops");
  ExpectAt(level.First("trigger", "surv", "FallBack"), taken, 0, "the anchor falls back");
  ExpectAt(level.First("clip", "level", "play"), taken, L::kLoseTeamPullsAfter, "the rope is dragged");
  for (const char* body : {"team1", "team2", "team3"})
    ExpectAt(level.First("trigger", body, "Pull"), taken, L::kLoseTeamPullsAfter, body + std::string(" pulls"));

  // Their anchor's stop, bound in the scene, is the other team's win.
  const double won = level.First("agent", "opp4", "stop");
  // `won` is the base time for the checks below, so it has to be a real event that came after the
  // capture.
  ASSERT_GT(won, taken);
  // The whole team must fall back at some point, but just the first body's fall is timed against
  // the win.
  for (const char* body : kOtherTeam) EXPECT_FALSE(level.Times("trigger", body, "FallBack").empty()) << body;
  ExpectAt(level.First("trigger", "opp1", "FallBack"), won, 0, "the other team falls back");
  ExpectAt(level.Switched("active", "hud/loseScreen", true), won, L::kLoseScreenAfter, "the lose screen");

  EXPECT_TRUE(level.game.Trace("coins").empty());
  EXPECT_FALSE(level.Active("hud/winScreen"));
  EXPECT_TRUE(level.Active("hud/loseScreen"));
  EXPECT_LT(glm::distance(level.game.Find("mainCamera").transform().position(),
                          level.game.Find("loseView").transform().position()),
            0.01f);
  EXPECT_TRUE(level.game.Errors().empty()) << level.game.Errors().front();
}

TEST(LevelGuillotineTest, TheLoseGlideNeverEnds) {
  Guillotine level;
  level.level().CaptureSurv();
  level.game.Run(20);
  engine::Transform& view = level.game.Find("loseView").transform();
  // The camera has long arrived by now. A glide that ended on arrival would stay 5 units below the
  // moved view, while one still running catches up within the next 5 s.
  view.SetPosition(view.position() + engine::Vec3(0, 5, 0));
  level.game.Run(5);
  EXPECT_LT(glm::distance(level.game.Find("mainCamera").transform().position(), view.position()), 0.01f);
}

// Each turn ends by its own timer: the push turn at 0.25 s, the fall-down turn at 0.15 s,
// the latter exactly at its heading even when too few frames fit in it.
TEST(LevelGuillotineTest, TheSoldiersTurnsEndByTheirTimers) {
  Guillotine level;
  level.level().PushButton();
  // The extra frame makes sure that a timer due between two frames has fired before the heading is
  // read.
  level.game.Run(L::kButtonPushedAfter + kFrame);
  const float facingPanel = level.Yaw("soldier");
  // Puts the panel on another side of the soldier, so a turn still following it would visibly
  // change his yaw.
  level.game.Find("controlPanel").transform().SetPosition({-6, 0, 0});
  level.game.Run(0.5);
  EXPECT_FLOAT_EQ(level.Yaw("soldier"), facingPanel) << "no longer turning to the panel";

  // Three frames of 0.05 s ease only part of the way; the timer at the third snaps the rest.
  level.game.Find("soldier").transform().SetRotation(engine::EulerToQuat({0, 180, 0}));
  level.game.frameTime = 0.05f;
  level.level().RotateSoldierToFallDown();
  level.game.RunFrames(2);
  EXPECT_LT(level.Yaw("soldier"), L::kFallDownYaw - 5.f) << "still turning";
  level.game.RunFrames(1);
  EXPECT_NEAR(level.Yaw("soldier"), L::kFallDownYaw, 0.01f);
  // Sets a heading by hand after the turn has ended. If the turn were still active, the next three
  // frames would pull him away from 10 degrees.
  level.game.Find("soldier").transform().SetRotation(engine::EulerToQuat({0, 10, 0}));
  level.game.RunFrames(3);
  EXPECT_NEAR(level.Yaw("soldier"), 10.f, 0.01f) << "no longer turning to the heading";
}

// A small level: `team` bodies in the player's team, one of each other part.
std::string SmallLevel(int team) {
  std::string survivals, bodies;
  for (int i = 0; i < team; ++i) {
    std::string id = "t" + std::to_string(i);
    // Each body ends with a comma because the level object always follows it in the scene, so the
    // JSON stays valid with no bodies at all.
    bodies += R"({"id": ")" + id + R"(", "components": [{"type": "Animator", "controller": "Character"}]},)";
    // The comma goes before each name but the first: a team of two gives "@t0", "@t1", and a team
    // of none leaves the list empty.
    survivals += std::string(i ? ", " : "") + "\"@" + id + "\"";
  }
  // The refused-scene test searches this text for exact fragments, so changing the spacing or
  // order of `camTarget`, `loseTeam` or `missionArrows` here means changing them there too.
  return R"([{"id": "hud", "template": "LevelHud"},
    {"id": "floor", "components": [{"type": "BoxCollider", "center": [0, -0.5, 0], "size": [20, 1, 20],
      "navigation": "walkable"}]},
    {"id": "blade", "components": [{"type": "ClipPlayer", "keys": [{"t": 0, "position": [0, 1, 0]}]}]},
    {"id": "camTarget", "position": [0, 0, 5], "components": [{"type": "ClipPlayer"}]},
    {"id": "cam", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "Cameras.SmoothFollow"}]},
    {"id": "panel", "position": [3, 0, 0]}, {"id": "view", "position": [0, 9, -4]},
    {"id": "soldier", "template": "Soldier"}, {"id": "surv", "template": "Survivor", "position": [-2, 0, 0]},
    {"id": "surv0", "template": "Survivor", "position": [2, 0, 2]},
    {"id": "a0"}, {"id": "a1"}, {"id": "a2"},)" +
         bodies + R"(
    {"id": "level", "components": [{"type": "ClipPlayer"}, {"type": "Gameplay.LevelScripts.LevelGuillotine",
      "guillitineAnimation": "@blade", "survivals": [)" +
         survivals + R"(], "winScreen": "@hud/winScreen",
      "loseScreen": "@hud/loseScreen", "cameraTarget": "@camTarget", "cam": "@cam", "soldier": "@soldier",
      "controlPanel": "@panel", "surv": "@surv", "surv0": "@surv0", "winTeam": ["@soldier"],
      "loseTeam": ["@surv"], "loseCameraPos": "@view", "missionArrows": ["@a0", "@a1", "@a2"]}]}])";
}

// A level method to call and when to call it, in seconds since the scene was loaded. The calls of
// a case must be in rising order of time, since the test runs the gaps between them.
struct Call {
  double at;
  void (LevelGuillotine::*method)();
};

struct EdgeCase {
  const char* name;
  int team;
  std::vector<Call> calls;
  // The awards in the order they are paid: 100 for each survivor and 100 for the dance, per run of
  // the win. Two survivors and two pushes thus make six awards.
  std::vector<int> awards;
  double winScreenAt;  // the first time a sequence shows it (showing it again changes nothing)
  bool cameraFollows;
};

TEST(LevelGuillotineTest, EdgeCases) {
  // clang-format off
  const std::vector<EdgeCase> cases = {
      {"one survivor: 100 as he falls back, 100 at the dance", 1,
       {{0, &L::CaptureGuillotine}}, {100, 100}, 9.25, true},
      {"three survivors: 100 each, then a single 100", 3,
       {{0, &L::CaptureGuillotine}}, {100, 100, 100, 100}, 9.25, true},
      {"no survivors: only the dance pays", 0,
       {{0, &L::CaptureGuillotine}}, {100}, 9.25, true},
      {"a second push runs the whole win again, coins included", 2,
       {{0, &L::PushButton}, {1, &L::PushButton}}, {100, 100, 100, 100, 100, 100}, 10.5, true},
      {"the guillotine after the anchor's capture: the camera stays off", 1,
       {{0, &L::CaptureSurv}, {1, &L::CaptureGuillotine}}, {100, 100}, 10.25, false},
  };
  // clang-format on
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Guillotine level(SmallLevel(c.team));
    double now = 0;
    for (const Call& call : c.calls) {
      // Runs just the gap since the previous call: calls at 0 and 1 s run for 0 s and then for 1
      // s.
      level.game.Run(call.at - now);
      now = call.at;
      (level.level().*call.method)();
    }
    // Brings the total to 13 s whatever the calls were. That covers even a second push at 1 s,
    // whose win screen is due at 11.5 s.
    level.game.Run(13 - now);
    EXPECT_EQ(level.Awards(), c.awards);
    const double shown = level.Switched("active", "hud/winScreen", true);
    // Measured from the load and not from the call, so CaptureGuillotine at 1 s gives 1 + 9.25 =
    // 10.25 s.
    ExpectAt(shown, 0, c.winScreenAt, "the win screen");
    EXPECT_EQ(level.game.Get<Cameras::SmoothFollow>("cam").enabled(), c.cameraFollows);
    // Holds in the case with the camera off as well: the target is still set, though the follow
    // component stays disabled.
    EXPECT_EQ(level.game.Get<Cameras::SmoothFollow>("cam").Target(), &level.game.Find("camTarget").transform());
    EXPECT_TRUE(level.game.Errors().empty()) << level.game.Errors().front();
  }
}

TEST(LevelGuillotineTest, TheSecondPushPaysOnItsOwnTimeline) {
  Guillotine level(SmallLevel(2));
  level.level().PushButton();
  level.game.Run(1);
  // The first win is still running at this point. The second must neither cancel nor delay it, so
  // both sets of events are expected.
  level.level().PushButton();
  level.game.Run(12);
  const std::vector<double> falls = level.Times("trigger", "t0", "FallBack");
  const std::vector<double> dances = level.Times("trigger", "t0", "ChickenDance");
  ASSERT_EQ(falls.size(), 2u);
  ASSERT_EQ(dances.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    // `i` is also the time of the push, 0 or 1 s, so the falls are due at 3.1 and 4.1 s and the
    // dances at 6 and 7 s.
    ExpectAt(falls[i], i, 3.1, "fall back " + std::to_string(i));
    ExpectAt(dances[i], i, 6, "dance " + std::to_string(i));
  }
  // Two pushes, each paying 2 x 100 for the falls and 100 for the dance.
  EXPECT_EQ(level.game.settings->GetInt("Coins", 0), 600);
}

TEST(LevelGuillotineTest, ASceneMissingAPartTheSequencesUseIsRefused) {
  const std::string good = SmallLevel(1);
  // One edit that spoils a good scene, and the part of the error message that must name the fault.
  struct Broken {
    std::string from, to, message;
  };
  // The index in the last message counts from zero: `@panel` is added as the second entry, and it
  // is a bare object with no components.
  const std::vector<Broken> cases = {
      {R"("missionArrows": ["@a0", "@a1", "@a2"])", R"("missionArrows": ["@a0", "@a1"])",
       "missionArrows: needs 3 entries, got 2"},
      {R"({"id": "camTarget", "position": [0, 0, 5], "components": [{"type": "ClipPlayer"}]})",
       R"({"id": "camTarget", "position": [0, 0, 5]})", "cameraTarget: the object has no ClipPlayer"},
      {R"("loseTeam": ["@surv"])", R"("loseTeam": ["@surv", "@panel"])",
       "loseTeam[1]: the object has no Gameplay.SetAnimationTrigger"},
  };
  for (const Broken& c : cases) {
    // A fresh copy for each case, so a scene has one fault at a time and the error can only come
    // from that one.
    std::string scene = good;
    const size_t at = scene.find(c.from);
    // Stops here if the fragment is no longer in the scene, since replace() cannot work from npos
    // and an unchanged scene would prove nothing.
    ASSERT_NE(at, std::string::npos) << c.from;
    scene.replace(at, c.from.size(), c.to);
    try {
      Guillotine level(scene);
      ADD_FAILURE() << "loaded: " << c.message;
    } catch (const engine::SceneError& e) {
      // Looks for the message inside the full text, so the error may also say which object it
      // concerns.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace game::testing
