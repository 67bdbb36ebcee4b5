/*
 * Feeds axes and touch input to a steerable body and checks its velocity, its facing and the Move
 * and Idle triggers. CharacterMovement turns the body toward the input, then sets the RigidBody's
 * velocity along the new facing at 6.8, or at zero while the turn is too sharp. Triggers mark only
 * a change between moving and standing, so many tests compare the full list to catch extra ones.
 */
#include "game/movement/character_movement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/rigid_body.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using engine::Vec3;
using Movement::CharacterMovement;

// A steerable body facing +Z, without gravity so that only steering moves it.
std::string Body(const std::string& id, float x) {
  // The body holds the input, physics and animation components that the steering works with; the
  // last test leaves them out to see the loading refused.
  return R"({"id": ")" + id + R"(", "position": [)" + std::to_string(x) + R"(, 1, 0], "components": [
      {"type": "RigidBody", "useGravity": false, "freezeRotation": true},
      {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8},
      {"type": "Animator"},
      {"type": "Input.AxisToVector"},
      {"type": "Input.TouchToVector"},
      {"type": "Movement.CharacterMovement"}]})";
}

class CharacterMovementTest : public ::testing::Test {
 protected:
  void Load(const std::string& objects) {
    game.LoadScene("[" + objects + "]");
    game.RunFrames(1);
  }
  Vec3 Velocity(const char* id = "body") { return game.Get<engine::RigidBody>(id).velocity(); }
  Vec3 Facing(const char* id = "body") { return game.Find(id).transform().forward(); }

  GameWorld game;
};

// What counts is the angle turned in this frame, not the angle still left. At 60 fps frame 7 still
// turns 23.9 degrees and stands, while frame 8 turns the last 12.9 and moves; at 0.01 s the body
// moves at once with nearly the whole half turn ahead.
TEST(CharacterMovementTurnTest, TurnsOnTheSpotUntilWithinFifteenDegreesUnlessTheFrameIsShort) {
  struct Case {
    float dt;
    int framesTurningOnTheSpot;
  };
  // 25 rad/s: 23.9 degrees a frame at 60 fps (180 degrees: 7 frames, then 12.9 left);
  // at 0.01 s a frame turns 14.3 degrees, under the limit from the start.
  for (const Case c : {Case{1.f / 60.f, 7}, Case{0.01f, 0}}) {
    SCOPED_TRACE("dt " + std::to_string(c.dt));
    GameWorld fresh;
    fresh.frameTime = c.dt;
    fresh.LoadScene("[" + Body("body", 0) + "]");
    fresh.RunFrames(1);
    auto& rb = fresh.Get<engine::RigidBody>("body");
    fresh.Axes(0, -1);  // straight behind
    for (int frame = 1; frame <= c.framesTurningOnTheSpot; ++frame) {
      fresh.RunFrames(1);
      EXPECT_EQ(rb.velocity(), Vec3(0.f)) << "frame " << frame;
    }
    fresh.RunFrames(1);
    EXPECT_NEAR(glm::length(rb.velocity()), 6.8f, 1e-4f);
    // The velocity follows this frame's facing, turned or not.
    Vec3 facing = fresh.Find("body").transform().forward();
    EXPECT_NEAR(glm::dot(glm::normalize(rb.velocity()), facing), 1.f, 1e-5f);
    EXPECT_EQ(fresh.Triggers("body"), std::vector<std::string>{"Move"}) << "Move plays while it turns";
  }
}

TEST_F(CharacterMovementTest, ReleasingStopsAtOnceKeepsTheFacingAndFiresIdleOnce) {
  Load(Body("body", 0));
  game.Axes(1, 0);
  // The quarter turn takes four frames, so after 30 the body has long been at full speed along +X.
  game.RunFrames(30);
  EXPECT_NEAR(Velocity().x, 6.8f, 1e-4f);
  game.Axes(0, 0);
  game.RunFrames(1);
  EXPECT_EQ(Velocity(), Vec3(0.f));
  EXPECT_NEAR(Facing().x, 1.f, 1e-5f);
  // Ten more idle frames show that Idle is not fired again while the body stands.
  game.RunFrames(10);
  EXPECT_EQ(game.Triggers("body"), (std::vector<std::string>{"Move", "Idle"}));
}

TEST_F(CharacterMovementTest, AxesOverrideATouchDragWhichTakesOverAgainInTheSameFrame) {
  Load(Body("body", 0));
  game.input().FingerDown(0, {540, 900});
  game.RunFrames(1);
  // Two hundred pixels to the right of where the finger went down; the finger stays down for the
  // rest of the test, which is why the drag can take over later.
  game.input().FingerMove(0, {740, 900});  // drag right: world +X
  game.RunFrames(10);
  EXPECT_NEAR(Velocity().x, 6.8f, 1e-4f);
  game.Axes(0, 0.3f);  // unnormalised axes still give full speed, toward +Z
  game.RunFrames(10);
  EXPECT_NEAR(Velocity().z, 6.8f, 1e-4f);
  game.Axes(0, 0);
  game.RunFrames(1);
  // From facing +Z, one frame turns 25 / 60 = 0.417 rad toward +X, so the x part of the facing is
  // its sine, about 0.405.
  EXPECT_NEAR(Facing().x, std::sin(25.f / 60.f), 1e-4f) << "already turning back toward the drag";
  EXPECT_EQ(Velocity(), Vec3(0.f)) << "a 90-degree turn starts on the spot";
  EXPECT_EQ(game.Triggers("body"), std::vector<std::string>{"Move"}) << "input never stopped";
}

TEST_F(CharacterMovementTest, LockedStopsEveryBodyAndClearingItResumes) {
  Load(Body("a", 0) + "," + Body("b", 3));
  game.Axes(0, 1);
  game.RunFrames(5);
  ASSERT_NEAR(Velocity("a").z, 6.8f, 1e-4f);
  // The flag is static and so shared by both bodies. Only EXPECTs stand between setting and
  // clearing it, so a failed check does not skip the clearing.
  CharacterMovement::Locked = true;
  game.RunFrames(5);
  for (const char* id : {"a", "b"}) {
    EXPECT_EQ(Velocity(id), Vec3(0.f)) << id;
    EXPECT_EQ(game.Triggers(id), (std::vector<std::string>{"Move", "Idle"})) << id;
  }
  CharacterMovement::Locked = false;
  // One frame is enough, as the bodies still face +Z and have no turn to make first.
  game.RunFrames(1);
  EXPECT_NEAR(Velocity("b").z, 6.8f, 1e-4f);
  EXPECT_EQ(game.Triggers("b"), (std::vector<std::string>{"Move", "Idle", "Move"}));
}

TEST_F(CharacterMovementTest, DisablingZeroesTheVelocityWithoutAnIdleTrigger) {
  Load(Body("body", 0));
  game.Axes(0, 1);
  game.RunFrames(5);
  game.Get<CharacterMovement>("body").SetEnabled(false);
  // Checked before any frame runs: the disabling itself clears the velocity, which would otherwise
  // carry the body on, since gravity is off and nothing steers it.
  EXPECT_EQ(Velocity(), Vec3(0.f));
  game.RunFrames(5);
  EXPECT_EQ(game.Triggers("body"), std::vector<std::string>{"Move"});
  game.Get<CharacterMovement>("body").SetEnabled(true);
  game.RunFrames(1);
  EXPECT_NEAR(Velocity().z, 6.8f, 1e-4f);
  EXPECT_EQ(game.Triggers("body"), std::vector<std::string>{"Move"}) << "still moving: no change, no trigger";
}

// The missing RigidBody is reported while the scene loads, and the message names the object, the
// component and the field.
TEST_F(CharacterMovementTest, ASceneBodyWithoutARigidBodyIsRefused) {
  try {
    game.LoadScene(R"([{"id": "ghost", "components": [{"type": "Movement.CharacterMovement"}]}])");
    FAIL() << "loaded";
  } catch (const engine::SceneError& e) {
    EXPECT_NE(
        std::string(e.what()).find("object \"ghost\": Movement.CharacterMovement.rb: the object has no RigidBody"),
        std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace game::testing
