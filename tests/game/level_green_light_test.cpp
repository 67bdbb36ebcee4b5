#include "game/gameplay/level_scripts/level_green_light.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/navigation/nav_agent.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::LevelScripts::LevelGreenLight;

fs::path Scene() { return AssetsRoot() / "scenes" / "green_light.json"; }
fs::path Walkthrough(const char* name) { return AssetsRoot() / "walkthroughs" / name; }

// The real level, with helpers that find when things happened in its trace.
class GreenLightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.LoadSceneFile(Scene());
    game.RunFrames(1);
  }

  // The first event of `kind` on `object` (with `param` or `value`, when given) at or after `from`.
  double When(std::string_view kind, std::string_view object, const Json& match = nullptr, double from = 0) {
    return game.First(kind, object, match, from);
  }
  // Runs frame by frame until `done` holds, for at most `seconds`.
  template <class F>
  void RunUntil(F done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / game.frameTime) && !done(); ++i) game.RunFrames(1);
  }
  std::vector<int> CoinAwards() {
    std::vector<int> amounts;
    for (const Json& e : game.Trace("coins")) amounts.push_back(e["amount"].get<int>());
    return amounts;
  }
  LevelGreenLight& level() { return game.Get<LevelGreenLight>("level"); }
  Cameras::SmoothFollow& camera() { return game.Get<Cameras::SmoothFollow>("mainCamera"); }
  bool Active(std::string_view id) { return game.Find(id).activeSelf(); }

  GameWorld game;
  const double frame = GameWorld::kFrameTime;
};

// The win walkthrough, checked row by row against the level's timeline.
TEST_F(GreenLightTest, TheWinWalkthroughRunsTheTimelineFromCaptureToWinScreen) {
  game.FeedWalkthrough(Walkthrough("green_light.json"));
  const engine::Vec3 startOffset = camera().targetOffset;
  auto* dollBody = game.Find("doll").GetComponent<engine::RigidBody>();
  double massOne = -1, cameraOff = -1;
  engine::Vec3 offsetAtCameraOff{};
  for (int i = 0; i < 20 * 60; ++i) {
    game.RunFrames(1);
    if (massOne < 0 && dollBody->mass() == 1.f) massOne = game.Now();
    if (cameraOff < 0 && !camera().enabled()) {
      cameraOff = game.Now();
      offsetAtCameraOff = camera().targetOffset;
    }
  }

  // S: the clock runs and the doll stands still; S + 1: it looks at the players.
  EXPECT_NEAR(When("clock", "clock", "launch"), frame, 1e-6);
  EXPECT_NEAR(When("enabled", "doll", false), frame, 1e-6);
  EXPECT_NEAR(When("bool", "doll", "LookAtPlayers") - frame, 1.0, frame);

  // C: the capture hook (the doll tagged Player).
  const double c = When("tag", "doll", "Player");
  ASSERT_GT(c, 0) << "the spirit never reached the doll";
  EXPECT_LT(c, 9.0) << "the walkthrough captures the doll while the clock runs";
  EXPECT_NEAR(When("clock", "clock", "pause"), c, 1e-6) << "only the capture pauses it";
  EXPECT_NEAR(When("clock", "clock", "hide"), c, 1e-6);
  EXPECT_NEAR(When("trigger", "doll", "Capture"), c, 1e-6);
  EXPECT_NEAR(massOne - c, 1.0, frame);
  EXPECT_NEAR(When("trigger", "doll", "Move") - c, 1.0, frame);
  EXPECT_NEAR(When("enabled", "doll", true) - c, 1.5, frame);
  EXPECT_NEAR(When("active", "guardLeftMarker", true) - c, 1.5, frame);
  EXPECT_NEAR(When("active", "guardRightMarker", true) - c, 1.5, frame);
  EXPECT_EQ(offsetAtCameraOff.y, startOffset.y + 2.2f) << "the capture's easing settled on its targets";
  EXPECT_EQ(offsetAtCameraOff.z, startOffset.z - 14.f);

  // K: each kick hides that guard's markers; K + 0.5: it dies, goes kinematic and pays 100.
  for (const char* guard : {"guardLeft", "guardRight"}) {
    SCOPED_TRACE(guard);
    const std::string marker = std::string(guard) + "Marker";
    const double k = When("active", marker, false);
    ASSERT_GT(k, c) << "never kicked";
    EXPECT_NEAR(When("trigger", "doll", "Kick", k), k, 1e-6);
    EXPECT_NEAR(When("trigger", guard, "Dying") - k, 0.5, frame);
    EXPECT_TRUE(game.Find(guard).GetComponent<engine::RigidBody>()->isKinematic());
  }

  // B: the doll off again, the clock relaunched, the follow camera off, the glide to the final view.
  const double b = When("enabled", "mainCamera", false);
  ASSERT_GT(b, c) << "both guards were never reported down";
  EXPECT_NEAR(cameraOff, b, 1e-6);
  EXPECT_NEAR(When("enabled", "doll", false, c), b, 1e-6);
  EXPECT_NEAR(When("clock", "clock", "launch", c), b, 1e-6);
  const engine::Transform& finalView = game.Find("finalView").transform();
  EXPECT_LT(glm::distance(game.Find("mainCamera").transform().position(), finalView.position()), 0.01f);

  // B + 1: the survivors run at 7 to their marks, dance there and face the final view.
  for (const char* survivor : {"survivor1", "survivor2", "survivor3", "survivor4"}) {
    SCOPED_TRACE(survivor);
    EXPECT_NEAR(When("agent", survivor, "destination") - b, 1.0, frame);
    EXPECT_EQ(game.Get<engine::NavAgent>(survivor).speed, 7.f);
    const double stop = When("agent", survivor, "stop");
    ASSERT_GT(stop, b + 1) << "never reached its mark";
    EXPECT_NEAR(When("trigger", survivor, "ChickenDance"), stop, 1e-6);
    EXPECT_FALSE(game.Get<engine::NavAgent>(survivor).enabled());
    const engine::Transform& body = game.Find(survivor).transform();
    engine::Vec3 toView = finalView.position() - body.position();
    toView.y = 0;
    EXPECT_GT(glm::dot(body.forward(), glm::normalize(toView)), 0.999f) << "turned to the final view";
  }

  // B + 4: 300 coins; B + 8.5: the win screen.
  EXPECT_NEAR(When("coins", "hud", 500) - b, 4.0, frame);
  EXPECT_NEAR(When("active", "hud/winScreen", true) - b, 8.5, frame);
  EXPECT_EQ(CoinAwards(), (std::vector<int>{100, 100, 300}));
  EXPECT_EQ(game.settings->GetInt("Coins", 0), 500);
  EXPECT_FALSE(Active("hud/loseScreen"));
  EXPECT_TRUE(game.Errors().empty()) << game.Errors().front();
}

// A player who runs straight at the doll crosses the watched ground and is caught.
TEST_F(GreenLightTest, TheLoseWalkthroughRunsIntoTheWatchedGroundAndIsCaught) {
  game.FeedWalkthrough(Walkthrough("green_light-lose.json"));
  game.Run(6);
  EXPECT_GT(When("zone", "watchZone", "spirit"), 0);
  EXPECT_GT(When("lose", "spirit"), 0);
  EXPECT_TRUE(Active("hud/loseScreen"));
  EXPECT_FALSE(Active("hud/winScreen"));
  EXPECT_FALSE(Active("spirit"));
  EXPECT_TRUE(CoinAwards().empty());
  EXPECT_LT(When("tag", "doll", "Player"), 0) << "the doll was never reached";
}

// The watching pause at 9 s stops the clock only while the doll waits for its capture.
TEST_F(GreenLightTest, TheNineSecondPauseHoldsOnlyUntilTheCapture) {
  struct Case {
    const char* name;
    double captureAt;  // < 0: never captured
    double runTo;
    std::vector<std::string> clock;  // the clock's events other than ticks, in order
  };
  const std::vector<Case> cases = {
      {"captured before 9 s, finale at 10 s", 5, 12, {"launch", "pause", "hide", "launch"}},
      {"captured after 9 s", 10, 12, {"launch", "pause", "pause", "hide"}},
      {"never captured", -1, 30, {"launch", "pause"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld fresh;
    fresh.LoadSceneFile(Scene());
    auto& script = fresh.Get<LevelGreenLight>("level");
    for (int i = 1; i <= static_cast<int>(c.runTo * 60); ++i) {
      fresh.RunFrames(1);
      if (i == static_cast<int>(c.captureAt * 60)) script.CaptureDoll();
      if (c.captureAt >= 0 && c.captureAt < 9 && i == 600) script.BothSoldiersKilled();
    }
    std::vector<std::string> events;
    double pausedAt = -1;
    for (const Json& e : fresh.Trace("clock", "clock")) {
      if (e["value"] == "tick") continue;
      events.push_back(e["value"]);
      if (e["value"] == "pause" && pausedAt < 0) pausedAt = e["t"];
    }
    EXPECT_EQ(events, c.clock);
    if (c.captureAt < 0 || c.captureAt > 9) {
      EXPECT_NEAR(pausedAt, 9 + frame, frame);
    }
  }
}

// A survivor already on its mark never counts as walking: no dance, no turn, and the win
// screen comes on time anyway.
TEST_F(GreenLightTest, ASurvivorStandingOnItsMarkNeitherDancesNorTurns) {
  engine::Transform& survivor = game.Find("survivor1").transform();
  game.Find("mark1").transform().SetPosition(survivor.position());
  const engine::Quat facing = survivor.rotation();
  level().BothSoldiersKilled();
  const double b = game.Now();
  game.Run(9);
  EXPECT_LT(When("agent", "survivor1", "stop"), 0);
  EXPECT_TRUE(game.Triggers("survivor1").size() == 1) << "only its starting Idle";
  EXPECT_EQ(survivor.rotation(), facing);
  EXPECT_GT(When("trigger", "survivor2", "ChickenDance"), 0) << "the others still dance";
  EXPECT_NEAR(When("active", "hud/winScreen", true) - b, 8.5, frame);
}

TEST(GreenLightSceneTest, FewerMarksThanSurvivorsIsRefusedAtLoad) {
  std::ifstream in(Scene());
  std::stringstream text;
  text << in.rdbuf();
  std::string scene = text.str();
  const std::string marks = R"(, "@mark4"])";
  ASSERT_NE(scene.find(marks), std::string::npos);
  scene.replace(scene.find(marks), marks.size(), "]");
  GameWorld game;
  try {
    game.LoadScene(scene);
    FAIL() << "loaded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("object \"level\": Gameplay.LevelScripts.LevelGreenLight."
                                         "survivalistsLookTargets: 3 marks for 4 survivalists"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace game::testing
