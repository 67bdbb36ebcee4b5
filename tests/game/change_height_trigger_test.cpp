/*
 * Moves bodies into a trigger zone and checks that the first Player is eased up to a set height
 * together with the camera's vertical offset, after which the zone does nothing more. An untagged
 * body goes in first and must not use up the single run.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/cameras/smooth_follow.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

std::string Mover(const std::string& id, const std::string& tag, float x) {
  return R"({"id": ")" + id + R"(", "tag": ")" + tag + R"(", "position": [)" + std::to_string(x) +
         R"(, 0, 0], "components": [{"type": "RigidBody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.5}]})";
}

TEST(ChangeHeightTriggerTest, TheFirstPlayerInIsEasedUpWithTheCameraOffsetOncePerScene) {
  GameWorld game;
  game.LoadScene("[" + Mover("npc", "Untagged", -20) + "," + Mover("first", "Player", 20) + "," +
                 Mover("second", "Player", 40) + R"(,
    {"id": "cam", "components": [{"type": "Cameras.SmoothFollow", "target": "@first"}]},
    {"id": "zone", "position": [0, 0, 10], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [10, 4, 4]},
      {"type": "Gameplay.Interactions.ChangeHeightTrigger", "toHeight": 3, "camController": "@cam",
       "camOffsetY": 2}]}])");
  auto& camera = game.Get<Cameras::SmoothFollow>("cam");
  // Side by side inside the zone, apart from one another.
  auto enter = [&](const char* id) {
    // Dividing x by 10 gives -2, 2 and 4, inside the zone's -5 to 5, and leaves the spheres of
    // radius 0.5 clear of each other.
    game.Find(id).transform().SetPosition({game.Find(id).transform().position().x / 10.f, 0, 10});
    game.RunFrames(2);
  };
  auto height = [&](const char* id) { return game.Find(id).transform().position().y; };

  enter("npc");
  game.Run(1);
  EXPECT_EQ(height("npc"), 0.f) << "not tagged Player";
  EXPECT_EQ(camera.targetOffset.y, 0.f);

  enter("first");
  EXPECT_GT(height("first"), 0.f);
  // Two frames at 5% give 0.15 and then 0.15 + 0.05 * 2.85 = 0.2925.
  EXPECT_LT(height("first"), 0.35f) << "5% of the way a frame";
  EXPECT_GT(camera.CamOffsetHeight(), 0.f);
  game.Run(3);
  // Stopped once both were within 0.1, not snapped to the targets.
  EXPECT_NEAR(height("first"), 3.f, 0.1f);
  EXPECT_NE(height("first"), 3.f);
  EXPECT_NEAR(camera.targetOffset.y, 2.f, 0.1f);
  const float settled = height("first");
  // If the easing were still running, it would pull this offset back toward 2 within the five
  // frames.
  camera.SetTargetOffsetHeight(0);
  game.RunFrames(5);
  EXPECT_EQ(height("first"), settled);
  EXPECT_EQ(camera.targetOffset.y, 0.f);

  enter("second");
  game.Run(1);
  EXPECT_EQ(height("second"), 0.f) << "once per scene";
  EXPECT_EQ(camera.targetOffset.y, 0.f);
}

}  // namespace
}  // namespace game::testing
