/*
 * Runs the hall level inside a `GameWorld` and checks what happened by reading the world's trace
 * of events. Nearly every timing check takes the moment of a cause, such as a capture, and expects
 * an effect a fixed offset later, give or take one frame. Two tests let a walkthrough drive the
 * scene file to a win and to a loss. Others call the level's capture methods directly, on that
 * same scene or on a small JSON hall. The last test expects loading itself to fail.
 */
#include "game/gameplay/level_scripts/level_hall_one.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::LevelScripts::LevelHallOne;

// Serves both as the tolerance of the timing checks and as the expected delay of effects that come
// on the next frame.
constexpr double kFrame = GameWorld::kFrameTime;

// A scene's trace read as a player's screen would show it.
class Hall {
 public:
  // An empty view, which is the default, selects the scene file. Any other text is loaded as the
  // scene's JSON.
  explicit Hall(std::string_view sceneJson = {}) {
    if (sceneJson.empty())
      game.LoadSceneFile(AssetsRoot() / "scenes" / "hall_one.json");
    else
      game.LoadScene(sceneJson);
  }

  // The checks read the trace after this returns, so `seconds` has to reach past the last event
  // that a test expects.
  void Play(const char* walkthrough, double seconds) {
    game.FeedWalkthrough(AssetsRoot() / "walkthroughs" / walkthrough);
    game.Run(seconds);
  }

  // Times of the events of `kind` on `object` whose param or value is `match` (any, when empty).
  std::vector<double> Times(std::string_view kind, std::string_view object, const Json& match = nullptr) {
    return game.Times(kind, object, match);
  }
  // A negative result means that no such event occurred. `ExpectAt` and the loops below rely on
  // that.
  double First(std::string_view kind, std::string_view object, const Json& match = nullptr) {
    return game.First(kind, object, match);
  }
  // A capture is recognised by the body's tag changing to "Player". The result is negative when
  // the body was not captured.
  double CapturedAt(const char* body) { return First("tag", body, "Player"); }
  // Gives the amounts in trace order without their times, so one comparison covers both the number
  // of awards and their sequence.
  std::vector<int> Awards() {
    std::vector<int> amounts;
    for (const Json& e : game.Trace("coins")) amounts.push_back(e["amount"].get<int>());
    return amounts;
  }
  // Compares against the material name that the level itself holds, so the check follows the
  // scene's setting instead of a name fixed here.
  bool Lit(const char* button) {
    return game.Get<engine::MeshRenderer>(button).sharedMaterial()->name == level().buttonMaterial;
  }
  engine::Vec3 Position(const char* id) { return game.Find(id).transform().position(); }
  LevelHallOne& level() { return game.Get<LevelHallOne>("level"); }

  GameWorld game;
};

// Both `actual` and `cause` are absolute times. With a cause at 5 s and an offset of 1 s, an event
// passes at 6 s plus or minus one frame. The ASSERT leaves only this helper when the event is
// absent, so the calling test goes on to its next check.
void ExpectAt(double actual, double cause, double offset, const std::string& what) {
  ASSERT_GE(actual, 0) << what << " never happened";
  EXPECT_NEAR(actual - cause, offset, kFrame) << what;
}

// ---- the shipped level, played by its walkthroughs

TEST(LevelHallOneTest, TheWinWalkthroughTakesBothCrystalsTheFanAndTheFrontManAndWinsOnTheTimeline) {
  Hall hall;
  hall.Play("hall_one.json", 26);

  const double left = hall.CapturedAt("leftItem");
  const double right = hall.CapturedAt("rightItem");
  const double fan = hall.CapturedAt("fan");
  const double frontMan = hall.CapturedAt("frontMan");
  // These four are fatal because the later expectations are offsets from these times. The order
  // matters too: the doors are timed from the right crystal, which holds only when it is the
  // second item taken.
  ASSERT_GT(left, 0) << "the spirit never reached the left crystal";
  ASSERT_GT(right, left) << "the spirit never reached the right crystal after the left";
  ASSERT_GT(fan, right) << "the spirit never reached the fan";
  ASSERT_GT(frontMan, fan) << "the spirit never reached the front man";

  // The items: each plays at once; the first hands control back a second later.
  ExpectAt(hall.First("clip", "leftItem", "play"), left, 0, "the left crystal's clip");
  ExpectAt(hall.First("clip", "rightItem", "play"), right, 0, "the right crystal's clip");
  ExpectAt(hall.First("active", "spirit", true), left, LevelHallOne::kButtonLightsAfter, "control back after one item");

  // The doors, from the second item's delayed step.
  const double doors = right + LevelHallOne::kButtonLightsAfter;
  // The doors open one button delay after the second capture, not at the capture itself, so this
  // whole block is measured from `doors`.
  ExpectAt(hall.First("enabled", "mainCamera", false), doors, 0, "the follow camera off");
  ExpectAt(hall.First("clip", "doorLeft", "play"), doors, 0, "the left door");
  ExpectAt(hall.First("clip", "doorRight", "play"), doors, 0, "the right door");
  ExpectAt(hall.First("enabled", "soldierOne", false), doors, LevelHallOne::kSoldierOneDropsAfter,
           "the door guard's collider off");
  ExpectAt(hall.First("clip", "secretFloor", "play"), doors, LevelHallOne::kSoldierOneDropsAfter, "the trapdoor");
  ExpectAt(hall.First("active", "soldierOne", false), doors, LevelHallOne::kSoldierOneVanishesAfter,
           "the door guard vanishes");
  ExpectAt(hall.First("coins", "hud"), doors, LevelHallOne::kSoldierOneVanishesAfter, "100 for the door guard");
  ExpectAt(hall.First("enabled", "mainCamera", true), doors, LevelHallOne::kDoorSequenceEndsAfter, "the camera back");
  // The spirit is shown three times: index 0 after the first item, index 1 after the doors, index
  // 2 after the fan. `at` throws if an event is absent, which fails the test instead of reading
  // past the end.
  ExpectAt(hall.Times("active", "spirit", true).at(1), doors, LevelHallOne::kDoorSequenceEndsAfter,
           "control back after the doors");
  ExpectAt(hall.First("active", "fanMarker", true), doors, LevelHallOne::kDoorSequenceEndsAfter, "the fan marker");
  ExpectAt(hall.First("active", "fanArrow", true), doors, LevelHallOne::kDoorSequenceEndsAfter, "the fan arrow");

  // The fan: the spirit lands on the next frame; the camera is its own again at 1.6 s.
  ExpectAt(hall.Times("active", "spirit", true).at(2), fan, kFrame, "the spirit lands");
  ExpectAt(hall.First("active", "frontManMarker", true), fan, 0, "the front man's marker");
  // Index 1, because the camera was already switched on once at the end of the door sequence.
  ExpectAt(hall.Times("enabled", "mainCamera", true).at(1), fan, LevelHallOne::kFanViewEndsAfter, "the camera back");

  // The front man.
  ExpectAt(hall.First("trigger", "frontMan", "2PistolShootSide"), frontMan, 0, "the front man draws");
  ExpectAt(hall.First("particle", "frontManGunLeft", "play"), frontMan, LevelHallOne::kShotsAfter, "the left shot");
  ExpectAt(hall.First("particle", "frontManGunRight", "play"), frontMan, LevelHallOne::kShotsAfter, "the right shot");
  ExpectAt(hall.First("sound", "frontManGunLeft", "shot"), frontMan, LevelHallOne::kShotsAfter, "the shot heard");
  for (const char* soldier : {"lastSoldier", "prevSoldier"})
    ExpectAt(hall.First("trigger", soldier, "Dying"), frontMan, LevelHallOne::kSoldiersDieAfter,
             std::string(soldier) + " dies");
  for (const char* hidden : {"lastSoldier/marker", "prevSoldier/marker", "lastSoldierViewZone", "prevSoldierViewZone"})
    ExpectAt(hall.First("active", hidden, false), frontMan, LevelHallOne::kSoldiersDieAfter,
             std::string(hidden) + " hidden");
  // Each award is one event: index 0 is the door guard, 1 the two soldiers, 2 the front man. This
  // line checks only the time; the amounts are compared further down.
  ExpectAt(hall.Times("coins", "hud").at(1), frontMan, LevelHallOne::kSoldiersDieAfter, "200 for the two soldiers");
  // An earlier "Idle" trigger is already in the trace, so the one that follows the shots is the
  // second. The same holds for the front man below.
  ExpectAt(hall.Times("trigger", "surv", "Idle").at(1), frontMan, LevelHallOne::kSurvIdlesAfter, "the survivor idles");
  ExpectAt(hall.First("trigger", "surv", "Push"), frontMan, LevelHallOne::kPushAfter, "the survivor pushes");
  ExpectAt(hall.Times("trigger", "frontMan", "Idle").at(1), frontMan, LevelHallOne::kFrontManIdlesAfter,
           "the front man idles");

  // The fall, once he is within reach of the fan.
  const double fell = hall.First("trigger", "frontMan", "FallBack");
  // The fall has no fixed offset from the capture, since it depends on how long the pushing takes
  // to bring him to the fan. The lower bound also rejects the negative result for no fall, and the
  // events after it are timed from the fall itself.
  ASSERT_GT(fell, frontMan + LevelHallOne::kPushAfter) << "the front man never reached the fan";
  ExpectAt(hall.Times("coins", "hud").at(2), fell, 0, "100 for the front man");
  ExpectAt(hall.First("trigger", "surv", "ChickenDance"), fell, 0, "the survivor dances");
  ExpectAt(hall.First("active", "hud/winScreen", true), fell, LevelHallOne::kWinScreenAfter, "the win screen");

  EXPECT_EQ(hall.Awards(), (std::vector<int>{100, 200, 100}));
  // The awards must also reach the stored total: 100 + 200 + 100 = 400.
  EXPECT_EQ(hall.game.settings->GetInt("Coins", 0), 400);
  EXPECT_TRUE(hall.Lit("leftButton") && hall.Lit("rightButton"));
  EXPECT_TRUE(hall.game.Find("hud/winScreen").activeSelf());
  EXPECT_FALSE(hall.game.Find("hud/loseScreen").activeSelf());
  // The streamed message is evaluated only when the check fails, so `front()` is not called on an
  // empty list. The other tests use the same pattern.
  EXPECT_TRUE(hall.game.Errors().empty()) << hall.game.Errors().front();
}

TEST(LevelHallOneTest, TheLoseWalkthroughSkipsTheFanAndLingersInTheGuardsView) {
  Hall hall;
  hall.Play("hall_one-lose.json", 16);

  // Has to come before the equality below: if neither event occurred, both lookups would give the
  // same negative value and the comparison would pass.
  ASSERT_GT(hall.First("lose", "spirit"), 0) << "the guards never caught the spirit";
  // Exact equality, without the frame tolerance: the loss belongs to the same moment as the entry
  // into the view zone.
  EXPECT_EQ(hall.First("zone", "lastSoldierViewZone"), hall.First("lose", "spirit"));
  EXPECT_TRUE(hall.game.Find("hud/loseScreen").activeSelf());
  EXPECT_FALSE(hall.game.Find("hud/winScreen").activeSelf());
  EXPECT_LT(hall.CapturedAt("fan"), 0);
  EXPECT_EQ(hall.Awards(), (std::vector<int>{100})) << "only the door guard paid";
  EXPECT_TRUE(hall.game.Errors().empty()) << hall.game.Errors().front();
}

// ---- the stages, called as the capture hooks call them

TEST(LevelHallOneTest, TheFanLandsTheSpiritFacingTheFrontManAndTheCameraPicksItUpAgain) {
  Hall hall;
  // The first frame lets the scene's own start-up finish. The marker found active below was
  // therefore shown by `CaptureFan` and is not a leftover of the initial state.
  hall.game.RunFrames(1);
  engine::Transform& camera = hall.game.Find("mainCamera").transform();
  hall.game.Find("spirit").SetActive(false);  // as a capture leaves it
  hall.level().CaptureFan();
  EXPECT_TRUE(hall.game.Find("frontManMarker").activeSelf()) << "at once";
  hall.game.RunFrames(1);
  EXPECT_TRUE(hall.game.Find("spirit").activeSelf());
  EXPECT_LT(glm::distance(hall.Position("spirit"), hall.Position("teleport")), 0.01f);
  const engine::Vec3 facing = hall.game.Find("spirit").transform().forward();
  // The height difference is dropped, so the spirit has to turn toward him without tilting up or
  // down. The dot product of two unit vectors reaches 1 only when they point the same way.
  engine::Vec3 toFrontMan = hall.Position("frontMan") - hall.Position("teleport");
  toFrontMan.y = 0;
  EXPECT_NEAR(glm::dot(facing, glm::normalize(toFrontMan)), 1.f, 1e-3f) << "facing him, level";

  // Toward the corner first, then toward the landing view.
  hall.game.Run(LevelHallOne::kCornerViewFor);
  // Distances are sampled as the corner stage ends and again 0.3 s later. Growing distance from
  // the corner and shrinking distance to the landing view show the change of goal without fixing
  // the exact path.
  const float cornerBefore = glm::distance(camera.position(), hall.Position("cornerView"));
  const float landingBefore = glm::distance(camera.position(), hall.Position("landingView"));
  hall.game.Run(0.3);
  EXPECT_GT(glm::distance(camera.position(), hall.Position("cornerView")), cornerBefore);
  EXPECT_LT(glm::distance(camera.position(), hall.Position("landingView")), landingBefore);

  // The target stayed the spirit: once free again the camera settles behind it.
  hall.game.Run(4);
  // Behind means nearly the same x and a z more than 5 units lower. The extra four seconds give
  // the follow camera time to settle there.
  EXPECT_NEAR(camera.position().x, hall.Position("spirit").x, 0.1f);
  EXPECT_LT(camera.position().z, hall.Position("spirit").z - 5.f);
  EXPECT_TRUE(hall.game.Errors().empty()) << hall.game.Errors().front();
}

TEST(LevelHallOneTest, TheSurvivorClosesInBeforeTheFrontManMovesAndTheFallNeverStops) {
  Hall hall;
  hall.level().CaptureFrontMan();
  // Runs up to the start of the push, so the loop below sees the push from its first frames.
  hall.game.Run(LevelHallOne::kPushAfter);
  ASSERT_GT(glm::distance(hall.Position("surv"), hall.Position("frontMan")), LevelHallOne::kPushReach)
      << "the scene starts the survivor out of reach";
  int pushedFrames = 0;
  // The 20 s limit ends the loop if he never falls, and the check on `fell` then reports it.
  while (hall.First("trigger", "frontMan", "FallBack") < 0 && hall.game.Now() < 20) {
    // Taken before the frame, because the survivor's step has to be judged against where the front
    // man stood when the frame began.
    const engine::Vec3 frontManBefore = hall.Position("frontMan");
    const float gapBefore = glm::distance(hall.Position("surv"), frontManBefore);
    hall.game.RunFrames(1);
    // On the frame of the fall the rules of the push no longer apply, so its positions are not
    // compared.
    if (hall.First("trigger", "frontMan", "FallBack") >= 0) break;
    const float gap = glm::distance(hall.Position("surv"), frontManBefore);
    EXPECT_LT(gap, gapBefore) << "the survivor closes in each frame";
    const bool moved = hall.Position("frontMan") != frontManBefore;
    // Pins the order inside a frame: the survivor steps first, and that new gap decides whether
    // the front man moves. Testing the reach with the gap from before the step would give a
    // different answer on the frame where the survivor first comes close enough.
    EXPECT_EQ(moved, gap < LevelHallOne::kPushReach) << "he moves only with the survivor within reach";
    pushedFrames += moved;
  }
  // Without at least one pushed frame, the equality above could have held merely because he stood
  // still throughout.
  EXPECT_GT(pushedFrames, 0);
  const double fell = hall.First("trigger", "frontMan", "FallBack");
  ASSERT_GT(fell, 0) << "never reached the fan";
  // The loop stopped on the very frame of the fall, so this is the distance at which the fall was
  // triggered.
  EXPECT_LE(glm::distance(hall.Position("frontMan"), hall.Position("fan")), LevelHallOne::kFanReach);

  // He sinks at a constant speed, so six seconds must lower him by 6 * `kSinkSpeed`. The edge
  // cases put the win screen 4 s after the fall (3.5 to 7.5), so this also shows that he goes on
  // sinking behind it.
  const float depth = hall.Position("frontMan").y;
  hall.game.Run(6);
  EXPECT_NEAR(hall.Position("frontMan").y, depth - 6 * LevelHallOne::kSinkSpeed, 0.1f) << "still sinking";
  const engine::Vec3 toCamera = hall.Position("mainCamera") - hall.Position("surv");
  // Flattened to the ground plane, since the dancer turns without looking up at the camera. A dot
  // product above 0.99 allows about 8 degrees of error.
  const engine::Vec3 level = glm::normalize(engine::Vec3(toCamera.x, 0, toCamera.z));
  EXPECT_GT(glm::dot(hall.game.Find("surv").transform().forward(), level), 0.99f) << "the dancer faces the camera";
  // Comparing whole lists demands exactly two awards, the second at the moment of the fall. The
  // door guard pays nothing here because the doors were never opened.
  EXPECT_EQ(hall.Times("coins", "hud"), (std::vector<double>{hall.Times("coins", "hud").front(), fell}));
  EXPECT_TRUE(hall.game.Errors().empty()) << hall.game.Errors().front();
}

// ---- edge cases on a small hall: everything the script touches, nothing else

constexpr const char* kSmallHall = R"([
  {"id": "hud", "template": "LevelHud"},
  {"id": "spirit", "tag": "Player", "active": false, "components": [{"type": "Gameplay.CaptureObject"}]},
  {"id": "cam", "tag": "MainCamera", "position": [0, 8, -9], "components": [
    {"type": "Camera"}, {"type": "Cameras.SmoothFollow", "target": "@spirit"}]},
  {"id": "left", "components": [{"type": "ClipPlayer"}]},
  {"id": "right", "components": [{"type": "ClipPlayer"}]},
  {"id": "leftButton", "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
  {"id": "rightButton", "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
  {"id": "door", "components": [{"type": "ClipPlayer"}]},
  {"id": "guard", "components": [{"type": "CapsuleCollider"}]},
  {"id": "trapdoor", "components": [{"type": "ClipPlayer"}]},
  {"id": "spot", "position": [0, 0, 8]},
  {"id": "frontMan", "position": [0, 0, 10], "components": [
    {"type": "Animator", "controller": "Character"}, {"type": "Gameplay.SetAnimationTrigger", "ani": "@frontMan"}]},
  {"id": "soldier", "components": [
    {"type": "Animator", "controller": "Character"}, {"type": "Gameplay.SetAnimationTrigger", "ani": "@soldier"}]},
  {"id": "surv", "position": [0, 0, 11], "components": [
    {"type": "Animator", "controller": "Character"}, {"type": "Gameplay.SetAnimationTrigger", "ani": "@surv"}]},
  {"id": "fan", "position": [0, 0, 2]},
  {"id": "fanMarker"}, {"id": "fanArrow", "active": false}, {"id": "frontManMarker"}, {"id": "marks"}, {"id": "view"},
  {"id": "level", "components": [{"type": "Gameplay.LevelScripts.LevelHallOne",
    "leftItem": "@left", "rightItem": "@right", "leftButton": "@leftButton", "rightButton": "@rightButton",
    "buttonMaterial": "HallButtonLit", "doors": ["@door"], "soldierOne": "@guard", "secretFloor": "@trapdoor",
    "teleport": "@spot", "frontMan": "@frontMan", "fanMarker": "@fanMarker", "frontManMarker": "@frontManMarker",
    "frontManCamPos": "@view", "lastSoldier": "@soldier", "prevSoldier": "@soldier",
    "lastSoldierMarket": "@marks", "prevSoldierMarket": "@marks", "lastSoldierViewZone": "@marks",
    "prevSoldierViewZone": "@marks", "surv": "@surv", "fanArrowMarker": "@fanArrow", "fan": "@fan",
    "spoke": "@spirit", "cam": "@cam", "winScreen": "@hud/winScreen", "cameraTarget": "@view",
    "cameraTargetCorner": "@view", "cameraTargetTp": "@view"}]}
])";

struct Call {
  // Seconds after the first frame of the small hall, not absolute game time.
  double at;
  void (LevelHallOne::*method)();
};

// Every time a trace event of this kind, object and param/value occurs (none: never).
struct Expected {
  const char* kind;
  const char* object;
  // Null accepts any value, as the "coins" rows do.
  Json match;
  // The complete list, in seconds from the same start as the calls. An extra event fails the case
  // just as an absent one does, and an empty list demands that the event never occurs.
  std::vector<double> times;
};

struct EdgeCase {
  const char* name;
  // Must be in ascending time, because the loop runs the game by the difference between
  // neighbouring calls.
  std::vector<Call> calls;
  bool frontManAtFan;  // he stands within reach of the fan before any call
  std::vector<Expected> expected;
  std::vector<bool> lit;  // left, right
};

// The table mostly states its times as plain numbers, so a changed delay constant shows up here,
// whereas the walkthrough test would follow it. In the second case the right item is taken at 1.5,
// its step opens the doors at 2.5, the guard's collider goes off at 3.5, he vanishes at 4.5 and
// control returns at 5.5.
TEST(LevelHallOneTest, EdgeCases) {
  using L = LevelHallOne;
  // clang-format off
  const std::vector<EdgeCase> cases = {
      {"one item: only its button lights, control returns after 1 s, the doors stay shut",
       {{0, &L::CaptureRight}}, false,
       {{"active", "spirit", true, {1}}, {"clip", "door", "play", {}}, {"enabled", "cam", false, {}}},
       {false, true}},
      {"both items: the second's step opens the doors and holds the spirit until 3 s later",
       {{0, &L::CaptureLeft}, {1.5, &L::CaptureRight}}, false,
       {{"active", "spirit", true, {1, 5.5}}, {"clip", "door", "play", {2.5}}, {"enabled", "cam", false, {2.5}},
        {"enabled", "guard", false, {3.5}}, {"clip", "trapdoor", "play", {3.5}}, {"active", "guard", false, {4.5}},
        {"coins", "hud", nullptr, {4.5}}, {"enabled", "cam", true, {5.5}},
        {"active", "fanMarker", true, {5.5}}, {"active", "fanArrow", true, {5.5}}},
       {true, true}},
      {"the fan: the spirit is shown on the next frame, the camera is back at 1.6 s",
       {{0, &L::CaptureFan}}, false,
       {{"active", "frontManMarker", true, {0}}, {"active", "spirit", true, {kFrame}},
        {"enabled", "cam", false, {0}}, {"enabled", "cam", true, {1.6}}},
       {false, false}},
      {"the front man already at the fan: fall, coins, dance and win timer on the push's first frame",
       {{0, &L::CaptureFrontMan}}, true,
       {{"trigger", "frontMan", "FallBack", {3.5 + kFrame}}, {"coins", "hud", nullptr, {1.75, 3.5 + kFrame}},
        {"trigger", "surv", "ChickenDance", {3.5 + kFrame}}, {"active", "hud/winScreen", true, {7.5 + kFrame}}},
       {false, false}},
  };
  // clang-format on
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new hall for each case, so neither trace events nor positions carry over.
    Hall hall(kSmallHall);
    // At z = 4 he stands 2 units from the fan at z = 2, instead of 8 units from it at his usual z
    // = 10.
    if (c.frontManAtFan) hall.game.Find("frontMan").transform().SetPosition({0, 0, 4});
    hall.game.RunFrames(1);  // the script has hidden its markers: times count from here
    const double start = hall.game.Now();
    double now = 0;
    for (const Call& call : c.calls) {
      hall.game.Run(call.at - now);
      now = call.at;
      // In the case with both items the spirit is shown at 1 and hidden again here at 1.5, which
      // is why its second appearance is expected at 5.5.
      hall.game.Find("spirit").SetActive(false);  // as the capture that calls the hook leaves it
      (hall.level().*call.method)();
    }
    // Brings every case to 9 s after the start. The latest expected event is the win screen at 7.5
    // s plus a frame, which leaves room for unwanted late events to show up.
    hall.game.Run(9 - now);
    for (const Expected& e : c.expected) {
      const std::vector<double> times = hall.Times(e.kind, e.object, e.match);
      // Fatal, so that the indexing below stays in range. It also ends the test, and the remaining
      // cases are not run.
      ASSERT_EQ(times.size(), e.times.size()) << e.kind << " " << e.object << " " << e.match;
      for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - start, e.times[i], kFrame) << e.kind << " " << e.object << " " << e.match << " " << i;
    }
    EXPECT_EQ(hall.Lit("leftButton"), c.lit[0]);
    EXPECT_EQ(hall.Lit("rightButton"), c.lit[1]);
    EXPECT_TRUE(hall.game.Errors().empty()) << hall.game.Errors().front();
  }
}

TEST(LevelHallOneTest, ASceneWhoseButtonMaterialCannotLoadIsRefused) {
  std::string scene = kSmallHall;
  // 13 is the length of "HallButtonLit". The replacement is one character longer, which `replace`
  // allows.
  scene.replace(scene.find("HallButtonLit"), 13, "NoSuchMaterial");
  try {
    // Loading happens in the constructor, so the exception has to come from this line; reaching
    // the next one means the scene was accepted.
    Hall hall(scene);
    FAIL() << "loaded";
  } catch (const engine::SceneError& e) {
    // The message must name both the field and the file looked for, so that a scene author can
    // find the bad entry.
    EXPECT_NE(std::string(e.what()).find("buttonMaterial: assets/materials/NoSuchMaterial.json: no such material file"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace game::testing
