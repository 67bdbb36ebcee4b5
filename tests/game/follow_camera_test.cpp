/*
 * Runs the follow camera in small JSON scenes and checks where it stands and looks after a known
 * number of 1/60 second frames. CameraScene writes the scene, the fixture loads it into its own
 * world, and a test then moves the target or changes a setting and runs more frames. Damping works
 * per frame, so a one-frame check shows the rate and a run of seconds shows the resting place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/cameras/change_camera_view.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using Cameras::SmoothFollow;
using engine::Vec3;

// A target at the origin facing +Z and the camera 10 units behind it at ground height.
std::string CameraScene(const std::string& follow = "") {
  // The text in follow lands right after the target field, inside the SmoothFollow object, so it
  // must start with a comma when it isn't empty.
  return R"([
    {"id": "target", "position": [0, 0, 0]},
    {"id": "far", "position": [100, 20, 50]},
    {"id": "cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [
      {"type": "Camera"},
      {"type": "Cameras.SmoothFollow", "target": "@target")" +
         follow + R"(}]},
    {"id": "view", "components": [{"type": "Cameras.ChangeCameraView"}]}])";
}

class FollowCameraTest : public ::testing::Test {
 protected:
  void Load(const std::string& follow = "") { game.LoadScene(CameraScene(follow)); }
  Vec3 CameraPosition() { return game.Find("cam").transform().position(); }
  // Yaw in degrees from the forward vector: atan2(x, z) gives 0 facing +Z and 90 facing +X, the
  // same sense as the target's Euler yaw.
  float CameraYaw() {
    Vec3 f = game.Find("cam").transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
  engine::Transform& Target() { return game.Find("target").transform(); }

  GameWorld game;
};

TEST_F(FollowCameraTest, HeightFollowsAtItsDampingRateWhileTheHorizontalPositionSitsBehind) {
  Load();
  game.RunFrames(1);
  EXPECT_NEAR(CameraPosition().y, 5.f * 2.f / 60.f, 1e-5f);  // lerp(0, 0 + height, heightDamping * dt)
  EXPECT_NEAR(CameraPosition().z, -10.f, 1e-5f);
  // Each frame closes 2/60 of the height gap, so after five more seconds less than 0.0002 of the 5
  // units is left, inside the tolerance.
  game.Run(5);
  EXPECT_NEAR(CameraPosition().y, 5.f, 1e-3f);
  EXPECT_EQ(SmoothFollow::instance.Get(), &game.Get<SmoothFollow>("cam"));
}

TEST_F(FollowCameraTest, TheHeadingSwingsBehindATurningTargetUnlessItIsLocked) {
  Load();
  game.Run(1);
  Target().SetEulerAngles({0, 90, 0});
  game.RunFrames(1);
  EXPECT_NEAR(CameraYaw(), 90.f * 3.f / 60.f, 0.5f) << "rotationDamping 3 per second";
  game.Run(4);
  EXPECT_NEAR(CameraPosition().x, -10.f, 1e-2f);
  EXPECT_NEAR(CameraPosition().z, 0.f, 1e-2f);
  EXPECT_NEAR(CameraYaw(), 90.f, 0.1f);

  GameWorld locked;
  // At a locked angle of 180 the camera belongs at z = +10. The target's turn to 90 would put it
  // at x = -10 if the lock were ignored.
  locked.LoadScene(CameraScene(R"(, "lockRotationAngle": true, "rotationAngle": 180)"));
  locked.Find("target").transform().SetEulerAngles({0, 90, 0});
  locked.Run(2);
  EXPECT_NEAR(locked.Find("cam").transform().position().z, 10.f, 1e-3f) << "in front of the target, as fixed";
  EXPECT_NEAR(locked.Find("cam").transform().position().x, 0.f, 1e-3f);
}

TEST_F(FollowCameraTest, ALockedHeightIsAnAbsoluteWorldHeight) {
  Load(R"(, "lockHeight": true, "height": 22.5)");
  game.RunFrames(1);
  EXPECT_EQ(CameraPosition().y, 22.5f);
  Target().SetPosition({0, 7, 0});
  game.RunFrames(10);
  EXPECT_EQ(CameraPosition().y, 22.5f);
}

TEST_F(FollowCameraTest, SetTargetArrivesHorizontallyAtOnceAndInHeightSlowly) {
  Load();
  game.Run(5);
  game.Get<SmoothFollow>("cam").SetTarget(&game.Find("far").transform());
  game.RunFrames(1);
  // Desired: 10 behind (100, 50), at heading 0; the camera trails it by 5% of the gap it had.
  EXPECT_NEAR(CameraPosition().x, 100.f - 0.05f * 100.f, 1e-3f);
  EXPECT_NEAR(CameraPosition().z, 40.f - 0.05f * 50.f, 1e-3f);
  game.RunFrames(1);
  // The y parts are zeroed so that only the ground distance is measured. The height closes 1/30 of
  // its gap per frame, from 5 to about 5.67 and then 6.31, still below 7.
  Vec3 gap = Vec3(100, 0, 50) - Vec3(CameraPosition().x, 0, CameraPosition().z);
  EXPECT_NEAR(glm::length(gap), 10.f, 0.5f) << "at its distance behind the new target";
  EXPECT_LT(CameraPosition().y, 7.f) << "height 25 is reached only with heightDamping";
}

TEST_F(FollowCameraTest, TheHeightOffsetRaisesTheLookAtPointButNotTheCamera) {
  Load(R"(, "heightOffset": 2)");
  GameWorld plain;
  plain.LoadScene(CameraScene());
  game.Run(3);
  plain.Run(3);
  engine::Transform& raised = game.Find("cam").transform();
  EXPECT_EQ(raised.position(), plain.Find("cam").transform().position());
  // The view ray passes through (0, 2, 0).
  Vec3 toPoint = Vec3(0, 2, 0) - raised.position();
  EXPECT_NEAR(glm::dot(glm::normalize(toPoint), raised.forward()), 1.f, 1e-5f);
}

TEST_F(FollowCameraTest, WhileDisabledItStaysAndOnEnablingResumesFromThere) {
  Load();
  game.Run(2);
  auto& follow = game.Get<SmoothFollow>("cam");
  follow.SetEnabled(false);
  Vec3 before = CameraPosition();
  Target().SetPosition({5, 0, 0});
  game.Run(1);
  EXPECT_EQ(CameraPosition(), before);
  follow.SetEnabled(true);
  // After one frame the camera trails by 5% of the 5 units moved while it was off, so x is 4.75
  // and not yet 5.
  game.RunFrames(1);
  EXPECT_NEAR(CameraPosition().x, 5.f - 0.05f * 5.f, 1e-4f);
}

TEST_F(FollowCameraTest, ChangeOnStartEasesTheOffsetThreeUnitsCloserAndSnaps) {
  Load(R"(, "targetOffset": [0, 0, 1])");
  auto& follow = game.Get<SmoothFollow>("cam");
  game.Get<Cameras::ChangeCameraView>("view").ChangeOnStart();
  // The pull aims at 1 - 3 = -2 and closes 4/60 of the gap per frame, so the first gives 0.8.
  // Easing alone would only come near -2, so the exact check further down needs the final snap.
  game.RunFrames(1);
  EXPECT_NEAR(follow.targetOffset.z, 1.f - 3.f * 4.f / 60.f, 1e-5f);
  game.Run(3);
  EXPECT_EQ(follow.targetOffset.z, -2.f);
  follow.SetTargetOffsetZ(5);
  game.RunFrames(1);
  EXPECT_EQ(follow.targetOffset.z, 5.f) << "the pull has ended";
  EXPECT_TRUE(game.Errors().empty());
}

TEST(ChangeCameraViewTest, WithoutAFollowCameraItLogsOnceAndChangesNothing) {
  // The first camera has the tag but no SmoothFollow, the second has SmoothFollow but no tag. Both
  // must give the same message, once over 60 frames.
  for (const char* camera :
       {R"({"id": "cam", "tag": "MainCamera", "components": [{"type": "Camera"}]})",
        R"({"id": "cam", "components": [{"type": "Camera"}, {"type": "Cameras.SmoothFollow"}]})"}) {
    GameWorld game;
    game.LoadScene(std::string("[") + camera +
                   R"(, {"id": "view", "components": [{"type": "Cameras.ChangeCameraView"}]}])");
    game.Get<Cameras::ChangeCameraView>("view").ChangeOnStart();
    game.Run(1);
    EXPECT_EQ(game.Errors(), std::vector<std::string>{"Main camera is null."}) << camera;
    if (auto* follow = game.Find("cam").GetComponent<SmoothFollow>()) {
      EXPECT_EQ(follow->targetOffset.z, 0.f);
    }
  }
}

}  // namespace
}  // namespace game::testing
