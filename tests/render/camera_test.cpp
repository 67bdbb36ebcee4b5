/*
 * Checks cameras against results worked out by hand: where world points land on the screen, what
 * the view and projection matrices do, which camera a world reports as main or current, and which
 * settings validation refuses. The fixture installs rendering into a world, and the tests add
 * cameras to it through MakeCamera. Screen points are in pixels with y growing upwards from the
 * bottom edge, and their z is the depth along the camera's forward axis, negative behind it.
 */
#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/register_render.hpp"
#include "engine/render/render_system.hpp"
#include "scene_fields.hpp"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() { InstallRender(world, "assets"); }

  // The default tag makes the new camera a candidate for Camera::Main. Tests hold the returned
  // reference while creating more cameras, so adding objects must not move existing components.
  Camera& MakeCamera(std::string name, std::string_view tag = Camera::kMainCameraTag) {
    Object& o = world.CreateObject(std::move(name));
    o.SetTag(tag);
    return o.AddComponent<Camera>();
  }

  World world;
};

// Screen 1080 x 1920 (portrait), vertical field of view 60 degrees.
TEST_F(CameraTest, WorldToScreenPointOfKnownPoints) {
  // Half of the 60 degree field is 30, so at depth 10 the view reaches 10 * tan(30) = 5.77 up and,
  // scaled by 1080 / 1920, 3.25 sideways.
  const float halfHeightAt10 = 10.f * std::tan(glm::radians(30.f));
  const float halfWidthAt10 = halfHeightAt10 * 1080.f / 1920.f;
  struct Case {
    const char* what;
    Vec3 cameraPosition;
    Vec3 cameraEuler;
    Vec3 point;
    Vec3 expected;
  };
  // A point behind the camera is still projected, and dividing by its negative depth flips it: the
  // right edge, 540 + 540, becomes 540 - 540 = 0. Callers have to look at the sign of z to tell
  // front from back.
  const Case cases[] = {
      {"straight ahead: the centre", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {540, 960, 10}},
      {"top edge of the field of view", {0, 0, 0}, {0, 0, 0}, {0, halfHeightAt10, 10}, {540, 1920, 10}},
      {"bottom edge", {0, 0, 0}, {0, 0, 0}, {0, -halfHeightAt10, 10}, {540, 0, 10}},
      {"world +X is on the right edge", {0, 0, 0}, {0, 0, 0}, {halfWidthAt10, 0, 10}, {1080, 960, 10}},
      {"camera moved: depth from its position", {3, 5, -10}, {0, 0, 0}, {3, 5, 0}, {540, 960, 10}},
      {"camera turned to +X: world -Z is its right", {0, 0, 0}, {0, 90, 0}, {10, 0, -halfWidthAt10}, {1080, 960, 10}},
      {"behind: negative depth", {0, 0, 0}, {0, 0, 0}, {0, 0, -5}, {540, 960, -5}},
      {"behind and right: mirrored to the left", {0, 0, 0}, {0, 0, 0}, {halfWidthAt10, 0, -10}, {0, 960, -10}},
  };
  // One camera serves all the cases, so a projection cached from an earlier position or rotation
  // would show up as a failure.
  Camera& camera = MakeCamera("camera");
  for (const Case& c : cases) {
    camera.transform().SetPosition(c.cameraPosition);
    camera.transform().SetEulerAngles(c.cameraEuler);
    Vec3 p = camera.WorldToScreenPoint(c.point);
    EXPECT_NEAR(p.x, c.expected.x, 0.05f) << c.what;
    EXPECT_NEAR(p.y, c.expected.y, 0.05f) << c.what;
    EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << c.what;
  }
}

TEST_F(CameraTest, ProjectionFollowsFieldOfViewAndScreenSize) {
  Camera& camera = MakeCamera("camera");
  // Assigning through the returned reference resizes the screen after the camera was made, so the
  // camera must use the current size when it projects.
  RenderSystem::Of(world).screen() = {800, 600};
  camera.SetFieldOfView(90.f);
  // At 90 degrees the top edge at depth 10 is 10 up.
  EXPECT_NEAR(camera.WorldToScreenPoint({0, 10, 10}).y, 600.f, 0.05f);
  EXPECT_NEAR(camera.WorldToScreenPoint({0, 0, 10}).x, 400.f, 0.05f);
}

TEST_F(CameraTest, ViewIsTheCamerasOwnAxesAndProjectionMapsNearAndFarToGlClipDepth) {
  Camera& camera = MakeCamera("camera");
  camera.transform().SetPosition({1, 2, 3});
  camera.transform().SetEulerAngles({20, 130, 0});
  const Transform& t = camera.transform();
  // With w = 1 the camera's position is taken out as well as its rotation. One step along forward
  // must therefore land on +Z, not on the -Z of usual OpenGL view space.
  auto view = [&](Vec3 point) { return Vec3(camera.ViewMatrix() * Vec4(point, 1.f)); };
  auto ndcDepth = [&](Vec3 point) {
    Vec4 clip = camera.ProjectionMatrix(0.5f) * camera.ViewMatrix() * Vec4(point, 1.f);
    return clip.z / clip.w;
  };
  const struct {
    Vec3 got, expected;
  } axes[] = {{view(t.position() + t.forward()), {0, 0, 1}},
              {view(t.position() + t.right()), {1, 0, 0}},
              {view(t.position() + t.up()), {0, 1, 0}}};
  for (const auto& a : axes)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.got[i], a.expected[i], 1e-5f);
  // The points lie on the forward axis, so the aspect ratio of 0.5 does not affect them and only
  // the depth mapping is tested: near to -1, far to 1.
  EXPECT_NEAR(ndcDepth(t.position() + t.forward() * camera.nearClipPlane()), -1.f, 1e-4f);
  EXPECT_NEAR(ndcDepth(t.position() + t.forward() * camera.farClipPlane()), 1.f, 1e-3f);
}

TEST_F(CameraTest, MainIsTheEnabledCameraOnTheActiveMainCameraObject) {
  Camera& untagged = MakeCamera("untagged", "Untagged");
  // Main insists on the tag and gives null without a match, while Current falls back to a camera
  // that lacks it.
  EXPECT_EQ(Camera::Main(world), nullptr);
  EXPECT_EQ(Camera::Current(world), &untagged);

  // The disabled and the hidden camera both carry the tag and are created before the good one, so
  // simply taking the first tagged camera would fail.
  Camera& disabled = MakeCamera("disabled");
  disabled.SetEnabled(false);
  Camera& hidden = MakeCamera("hidden");
  hidden.object().SetActive(false);
  Camera& main = MakeCamera("main");
  EXPECT_EQ(Camera::Main(world), &main);
  EXPECT_EQ(Camera::Current(world), &main);

  main.object().SetActive(false);
  EXPECT_EQ(Camera::Main(world), nullptr);
  EXPECT_EQ(Camera::Current(world), &untagged);
  // main is still inactive here, which leaves hidden as the only usable tagged camera.
  hidden.object().SetActive(true);
  EXPECT_EQ(Camera::Main(world), &hidden);
}

TEST_F(CameraTest, ValidateRefusesImpossibleSettings) {
  SceneFields fields;
  struct Case {
    const char* field;
    float value;
    const char* message;
  };
  // The values sit on or past the limits: 180 and 0 are themselves refused. The far case quotes
  // 0.3, the near value the camera has when nobody sets it.
  const Case cases[] = {
      {"fieldOfView", 180.f, "fieldOfView: expected more than 0 and less than 180 degrees, got 180"},
      {"near", 0.f, "near: expected more than 0, got 0"},
      {"far", 0.1f, "far: expected more than near (0.3), got 0.1"},
  };
  for (const Case& c : cases) {
    // A fresh camera for each case keeps one bad value from causing the next case's error.
    Camera& camera = MakeCamera(c.field);
    fields.Set(camera, c.field, c.value);
    try {
      camera.Validate();
      ADD_FAILURE() << c.field << " accepted";
    } catch (const FieldError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace engine
