#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/rigid_body.hpp"
#include "game/gameplay/capture_object.hpp"
#include "game/gameplay/interactions/doll_controller.hpp"
#include "game/gameplay/interactions/rolling_ball_controller.hpp"
#include "game/gameplay/interactions/siren_head_controller.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using engine::Vec3;
using Gameplay::Interactions::RollingBallController;
using Gameplay::Interactions::SirenHeadController;

// A person standing on the ground at (x, z) with its own animator and trigger setter.
std::string Person(const std::string& id, const std::string& name, float x, float z, const std::string& extra = "") {
  return R"({"id": ")" + id + R"(", "name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", 0, " +
         std::to_string(z) + R"(], "components": [
      {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
      {"type": "Animator"}, {"type": "Gameplay.SetAnimationTrigger", "ani": "@)" +
         id + R"(", "defaultAnimationTrigger": "Idle"})" + extra + "]}";
}

// The siren head at the origin facing +Z, without gravity; its guard ("soldier", named
// like the guard it looks for) 6 ahead; another guard off to the side; the two lists.
std::string SirenScene() {
  return "[" +
         Person(
             "soldier", "Soldier_triangle", 0, 6,
             R"(, {"type": "SphereCollider", "isTrigger": true, "radius": 1.2}, {"type": "Gameplay.CaptureObject"})") +
         "," + Person("other", "Soldier_triangle (1)", 6, 0) + R"(,
    {"id": "siren", "components": [
      {"type": "RigidBody", "useGravity": false, "freezeRotation": true},
      {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
      {"type": "Animator"},
      {"type": "Input.AxisToVector"}, {"type": "Input.TouchToVector"},
      {"type": "Gameplay.Interactions.SirenHeadController", "soldier": "@soldier",
       "disableOnSoldierDead": ["@fence", "@gone"], "enableOnSoldierDead": ["@exit", "@gone"],
       "onKillSolider": [{"target": "@told", "method": "SetActive", "arg": true}]}]},
    {"id": "fence"}, {"id": "exit", "active": false}, {"id": "gone"}, {"id": "told", "active": false}])";
}

class SirenHeadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.LoadScene(SirenScene());
    game.RunFrames(1);
  }
  SirenHeadController& siren() { return game.Get<SirenHeadController>("siren"); }
  engine::RigidBody& rb() { return game.Get<engine::RigidBody>("siren"); }
  // Each object's activations and deactivations, as "id value", in order.
  std::vector<std::string> Switches() {
    std::vector<std::string> out;
    for (const Json& e : game.Trace("active")) out.push_back(e["object"].get<std::string>() + " " + e["value"].dump());
    return out;
  }

  GameWorld game;
};

TEST_F(SirenHeadTest, WalkingUpToItsGuardKillsItOnceAndSwitchesTheLists) {
  game.Axes(0, 1);
  game.Run(1.5);
  EXPECT_EQ(game.Triggers("siren"), std::vector<std::string>{"Kick"});
  EXPECT_EQ(game.Triggers("soldier"), (std::vector<std::string>{"Idle", "Dying"}));
  // Deactivations first, then activations, then the hook; "gone" ends up shown.
  EXPECT_EQ(Switches(), (std::vector<std::string>{"fence false", "gone false", "exit true", "gone true", "told true"}));

  // Back off and walk in again: nothing more.
  game.Axes(0, -1);
  game.Run(1);
  game.Axes(0, 1);
  game.Run(1.5);
  EXPECT_EQ(game.Triggers("siren"), std::vector<std::string>{"Kick"});
  EXPECT_EQ(game.Triggers("soldier"), (std::vector<std::string>{"Idle", "Dying"}));
  EXPECT_EQ(Switches().size(), 5u);
}

TEST_F(SirenHeadTest, IgnoresEveryOtherObjectAhead) {
  game.Axes(1, 0);  // toward the other guard
  game.Run(1.5);
  ASSERT_LT(game.Find("siren").transform().position().x, 6.f) << "it walked up to it";
  EXPECT_GT(game.Find("siren").transform().position().x, 4.f);
  EXPECT_TRUE(game.Triggers("siren").empty());
  EXPECT_EQ(game.Triggers("other"), std::vector<std::string>{"Idle"});
  EXPECT_TRUE(Switches().empty());
}

TEST_F(SirenHeadTest, ItsCaptureStartsTheWalkAndMakesTheGuardUncapturable) {
  siren().OnCapture();
  EXPECT_EQ(game.Triggers("siren"), std::vector<std::string>{"Move"});
  game.RunFrames(1);
  EXPECT_EQ(game.Find("soldier").GetComponent<Gameplay::CaptureObject>(), nullptr);
  EXPECT_TRUE(game.Triggers("soldier") == std::vector<std::string>{"Idle"}) << "alive until walked into";
}

TEST_F(SirenHeadTest, SwitchingItOffStopsItAndZeroesTheWalkBlend) {
  game.Axes(0, 1);
  game.RunFrames(5);
  ASSERT_NEAR(rb().velocity().z, 6.8f, 1e-4f);
  siren().SetEnabled(false);
  EXPECT_EQ(rb().velocity(), Vec3(0.f));
  const auto floats = game.Trace("float", "siren");
  ASSERT_GE(floats.size(), 2u);
  EXPECT_EQ(floats.back()["param"], "MoveSpeed");
  EXPECT_EQ(floats.back()["value"], 0.f);
  game.RunFrames(5);
  EXPECT_EQ(rb().velocity(), Vec3(0.f));
}

TEST(SirenHeadSceneTest, ItsGuardMustBeAbleToPlayDying) {
  GameWorld game;
  try {
    game.LoadScene(R"([{"id": "guard"}, {"id": "siren", "components": [{"type": "RigidBody"}, {"type": "Animator"},
      {"type": "Gameplay.Interactions.SirenHeadController", "soldier": "@guard"}]}])");
    FAIL() << "loaded";
  } catch (const engine::SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("SirenHeadController.soldier: the object has no Gameplay.SetAnimationTrigger"),
              std::string::npos)
        << e.what();
  }
}

// ---- the rolling ball

// A ball of mass 2 at the origin, floating (no gravity, nothing to roll on), so that only
// its controller moves and turns it.
constexpr const char* kBallScene = R"([{"id": "ball", "components": [
    {"type": "RigidBody", "mass": 2, "useGravity": false},
    {"type": "SphereCollider", "radius": 0.5},
    {"type": "Input.AxisToVector"}, {"type": "Input.TouchToVector"},
    {"type": "Gameplay.Interactions.RollingBallController"}]}])";

class RollingBallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.LoadScene(kBallScene);
    game.RunFrames(1);
  }
  engine::Transform& ball() { return game.Find("ball").transform(); }

  GameWorld game;
};

TEST_F(RollingBallTest, InputPushesAtAConstantForceAndSpinsTheTopForward) {
  struct Case {
    float x, y;
  };
  // 200 N on 2 kg from rest in each 0.02 s step: 2 m/s, so 0.04 a step, 2 units a second.
  for (const Case c : {Case{0, 1}, Case{-1, 0}, Case{0.3f, 0.3f}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    GameWorld fresh;
    fresh.LoadScene(kBallScene);
    fresh.RunFrames(1);
    engine::Transform& ball = fresh.Find("ball").transform();
    fresh.Axes(c.x, c.y);
    fresh.RunFrames(1);  // the first push; it moves the ball from the next frame's steps on
    const Vec3 from = ball.position();
    fresh.RunFrames(60);
    const Vec3 dir = glm::normalize(Vec3(c.x, 0, c.y));
    const Vec3 moved = ball.position() - from;
    EXPECT_NEAR(glm::dot(moved, dir), 2.f, 0.05f);
    EXPECT_NEAR(glm::length(moved - dir * glm::dot(moved, dir)), 0.f, 1e-4f) << "straight along the input";
    // 61 frames of 200 degrees a second about the axis across the push.
    const engine::Quat expected = engine::AngleAxis(61 * fresh.frameTime * 200.f, Vec3(dir.z, 0, -dir.x));
    EXPECT_NEAR(std::abs(glm::dot(ball.rotation(), expected)), 1.f, 1e-4f);
    EXPECT_EQ(fresh.Get<engine::RigidBody>("ball").velocity(), Vec3(0.f)) << "no speed carried between frames";
  }
}

TEST_F(RollingBallTest, WithoutInputItStopsDeadAndDoesNotSpin) {
  game.Axes(1, 0);
  game.RunFrames(20);
  game.Axes(0, 0);
  game.RunFrames(1);
  const Vec3 at = ball().position();
  const engine::Quat turned = ball().rotation();
  game.RunFrames(30);
  EXPECT_EQ(ball().position(), at);
  EXPECT_NEAR(std::abs(glm::dot(ball().rotation(), turned)), 1.f, 1e-6f);
}

TEST_F(RollingBallTest, SwitchedOffItStopsAndNoLongerAnswersTheInput) {
  game.Axes(1, 0);
  game.RunFrames(20);
  auto& rb = game.Get<engine::RigidBody>("ball");
  rb.SetVelocity({3, 0, 0});
  game.Get<RollingBallController>("ball").SetEnabled(false);
  EXPECT_EQ(rb.velocity(), Vec3(0.f));
  const engine::Quat turned = ball().rotation();
  // Not even the push of its last frame lands.
  game.RunFrames(35);
  EXPECT_EQ(rb.velocity(), Vec3(0.f));
  EXPECT_NEAR(std::abs(glm::dot(ball().rotation(), turned)), 1.f, 1e-6f);
}

// ---- the templates, in the fixture scene: the spirit captures the doll and walks it into
// both guards; the siren head and the ball stand by.

TEST(CreaturesSceneTest, ACapturedDollWalksIntoBothGuardsAndKicksEach) {
  GameWorld game;
  const fs::path fixtures = fs::path(HAUNT_SOURCE_DIR) / "tests" / "fixtures";
  game.LoadSceneFile(fixtures / "scenes" / "creatures.json");
  game.FeedWalkthrough(fixtures / "input_creatures.json");
  game.Run(5.5);
  std::vector<std::string> kicks;
  for (const std::string& t : game.Triggers("doll"))
    if (t == "Kick" || t == "Capture") kicks.push_back(t);
  EXPECT_EQ(kicks, (std::vector<std::string>{"Capture", "Kick", "Kick"}));
  EXPECT_FALSE(game.Get<Gameplay::Interactions::DollController>("doll").enabled()) << "done after both";
  EXPECT_EQ(game.Get<engine::RigidBody>("doll").mass(), 1.f);
  EXPECT_TRUE(game.Find("sirenHead/marker").activeSelf());
  EXPECT_TRUE(game.Find("ball/marker").activeSelf());
  EXPECT_TRUE(game.Errors().empty());
}

}  // namespace
}  // namespace game::testing
