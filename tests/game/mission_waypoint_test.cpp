/*
 * Loads small scenes into a GameWorld, runs frames, and checks where an on-screen arrow is placed
 * for its target and how world markers turn toward the camera. The arrow tests read the centre,
 * rotation and colour alpha left on the arrow after a frame, and the marker tests compare a
 * marker's forward axis with the direction to the camera. Some scenes are written inline, others
 * come from the fixture directory. A frame has to run between changing a position and reading a
 * result, because the tests expect placement and turning to happen during the frame.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game_world.hpp"

namespace game::testing {
namespace {

// A 1080 x 1920 screen, a camera at the origin looking along +Z, and a 100 x 150 arrow:
// the arrow's centre stays within x [50, 1030] and y [75, 1845].
std::string ArrowScene(const char* target, const char* offset) {
  // Both arguments are spliced in as raw JSON, so each must be the text of a three-number array
  // such as "[0, 0, 10]".
  return std::string(R"([
    {"id": "camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"id": "target", "position": )") +
         target + R"(},
    {"id": "arrow", "components": [{"type": "UiRect", "size": [100, 150]},
      {"type": "Image", "color": [1, 0.5, 0.25, 1]},
      {"type": "Gameplay.MissionWaypoint", "target": "@target", "offset": )" +
         offset + "}]}]";
}

// A point behind the camera projects mirrored, which the rows with a negative z rely on: [3, 0,
// -10] lands in the left half, so the arrow goes to the right edge, the side the target is really
// on. [-40, 0, -10] lands far to the right and goes to the left edge.
TEST(MissionWaypointTest, ShowsAtTheSideEdgesOnlyAndClampsItsHeight) {
  // No row can expect -1 as a real height, since the lowest centre the clamp allows is 75.
  constexpr float kProjected = -1.f;  // expect the camera's projection of target + offset
  struct Case {
    const char* name;
    const char* target;
    const char* offset;
    // Position is the arrow's centre in pixels with y growing upward, and rotation is in degrees.
    // Alpha is the raw number found in the colour: 255 when shown, although the scene starts it at
    // 1.
    float x, y, rotation, alpha;
  } cases[] = {
      {"straight ahead: invisible at the projected point", "[0, 0, 10]", "[0, 0, 0]", 540, 960, 0, 0},
      {"beyond the right edge: opaque, inset, turned, following the height", "[40, 3, 10]", "[0, 0, 0]", 1030,
       kProjected, 90, 255},
      {"beyond the right edge and high: height clamped", "[40, 100, 10]", "[0, 0, 0]", 1030, 1845, 90, 255},
      {"beyond the left edge", "[-40, -3, 10]", "[0, 0, 0]", 50, kProjected, -90, 255},
      {"above but within the width: invisible at the top", "[0, 100, 10]", "[0, 0, 0]", 540, 1845, 0, 0},
      {"the offset moves the projected point", "[0, 0, 10]", "[40, 0, 0]", 1030, 960, 90, 255},
      // Behind the camera: sent to the far edge and shown there, turned outward.
      {"behind and projected to the left half: right edge", "[3, 0, -10]", "[0, 0, 0]", 1030, 960, 90, 255},
      {"behind and projected to the right half: left edge", "[-3, 0, -10]", "[0, 0, 0]", 50, 960, -90, 255},
      {"behind and far to one side: the opposite edge", "[-40, 0, -10]", "[0, 0, 0]", 50, 960, -90, 255},
      // The behind test reads the target alone: an offset that reaches behind the camera
      // projects mirrored, but the target in front keeps the plain placement.
      {"behind only through its offset", "[0, 0, 10]", "[0, 0, -20]", 540, 960, 0, 0},
  };
  for (const Case& c : cases) {
    // A new world per case, so an arrow's placement cannot carry over from the row before.
    GameWorld g;
    g.LoadScene(ArrowScene(c.target, c.offset));
    g.RunFrames(1);
    const auto& rect = g.Get<engine::UiRect>("arrow");
    const auto& image = g.Get<engine::Image>("arrow");
    const engine::Transform& target = g.Find("target").transform();
    const auto& camera = g.Get<engine::Camera>("camera");
    // The height of a target at y = 3 depends on the camera's projection, so it is asked of the
    // camera instead of being written down. Only the target's position goes in, which is enough
    // while the rows using kProjected have a zero offset; one with an offset would need it added
    // here.
    const float y = c.y == kProjected ? camera.WorldToScreenPoint(target.position()).y : c.y;
    EXPECT_NEAR(rect.ScreenPosition().x, c.x, 0.5f) << c.name;
    EXPECT_NEAR(rect.ScreenPosition().y, y, 0.5f) << c.name;
    EXPECT_EQ(rect.screenRotation(), c.rotation) << c.name;
    // Comparing the whole colour also checks that red, green and blue keep the values from the
    // scene.
    EXPECT_EQ(image.color(), engine::Vec4(1, 0.5f, 0.25f, c.alpha)) << c.name;
    EXPECT_EQ(rect.ScreenRect().size(), engine::Vec2(100, 150)) << c.name << ": placing it does not resize it";
  }
}

TEST(MissionWaypointTest, FollowsAMovingTargetAcrossTheEdgeEachFrame) {
  GameWorld g;
  g.LoadScene(ArrowScene("[40, 0, 10]", "[0, 0, 0]"));
  g.RunFrames(1);
  // Establishes that the arrow starts in its edge state; without it, the zero rotation below could
  // pass without the arrow ever having turned.
  ASSERT_EQ(g.Get<engine::UiRect>("arrow").screenRotation(), 90);
  g.Find("target").transform().SetPosition({1, 0, 10});
  g.RunFrames(1);
  EXPECT_EQ(g.Get<engine::UiRect>("arrow").screenRotation(), 0);
  EXPECT_EQ(g.Get<engine::Image>("arrow").color().a, 0);
  EXPECT_GT(g.Get<engine::UiRect>("arrow").ScreenPosition().x, 540);
}

fs::path FixtureScene(const char* name) { return fs::path(HAUNT_SOURCE_DIR) / "tests" / "fixtures" / "scenes" / name; }

// Ahead: hidden; orbiting off the right: shown there, turned, at its height; behind the
// camera: shown at the right edge; above the view: parked at the top, hidden.
TEST(MissionWaypointTest, TheFixtureArrowsPointOnlyAtTheTargetOffTheRightEdge) {
  GameWorld g;
  g.LoadSceneFile(FixtureScene("edge_arrow.json"));
  g.Run(3);
  const auto& camera = g.Get<engine::Camera>("camera");
  const auto& right = g.Get<engine::UiRect>("rightArrow");
  EXPECT_EQ(right.screenRotation(), 90);
  // A colour with alpha 1 would fail this, so the arrow must have been given the larger value used
  // for showing it.
  EXPECT_GT(g.Get<engine::Image>("rightArrow").color().a, 1);
  // The rect's right side must touch the screen edge, which holds for an arrow of any width.
  EXPECT_NEAR(right.ScreenRect().x + right.ScreenRect().width, 1080, 0.5f);
  // A frame behind: the arrow moved before the orbit did this frame.
  EXPECT_NEAR(right.ScreenPosition().y, camera.WorldToScreenPoint(g.Find("right").transform().position()).y, 15);
  for (const char* hidden : {"aheadArrow", "aboveArrow"})
    EXPECT_EQ(g.Get<engine::Image>(hidden).color().a, 0) << hidden;
  EXPECT_GT(g.Get<engine::Image>("behindArrow").color().a, 1);
  EXPECT_EQ(g.Get<engine::UiRect>("behindArrow").screenRotation(), 90);
  // The centre sits 55 pixels inside the edge, at 1025, and the arrow above the view likewise at
  // 1865. The inline scenes use a 100-pixel-wide arrow and so expect 50.
  EXPECT_NEAR(g.Get<engine::UiRect>("behindArrow").ScreenPosition().x, 1080 - 55, 0.5f);
  EXPECT_NEAR(g.Get<engine::UiRect>("aboveArrow").ScreenPosition().y, 1920 - 55, 0.5f);
}

TEST(MarkerLookAtTest, TheFixtureMarkersFaceTheOrbitingCamera) {
  GameWorld g;
  g.LoadSceneFile(FixtureScene("marker.json"));
  // Samples the orbit at three moments, so a marker that faced the camera only at the start would
  // be caught.
  for (int second = 0; second < 3; ++second) {
    g.Run(1);
    const engine::Vec3 eye = g.Find("camera").transform().position();
    for (const char* id : {"guardMarker", "dollMarker", "crateMarker"}) {
      const engine::Transform& marker = g.Find(id).transform();
      // A dot product of 0.999 allows about 2.6 degrees of error, looser than the 0.8 degrees
      // allowed below, where the test places the camera itself.
      EXPECT_GT(glm::dot(marker.forward(), glm::normalize(eye - marker.position())), 0.999f) << id << " at " << second;
    }
  }
}

TEST(MarkerLookAtTest, TurnsItsForwardAxisToTheCameraEveryFrame) {
  GameWorld g;
  g.LoadScene(R"([
    {"id": "camera", "tag": "MainCamera", "position": [0, 5, -10], "components": [{"type": "Camera"}]},
    {"id": "marker", "position": [2, 1, 3], "components": [{"type": "Gameplay.Interactions.MarkerLookAt"}]}])");
  const engine::Transform& marker = g.Find("marker").transform();
  engine::Transform& camera = g.Find("camera").transform();
  // The first eye is the camera's starting place, the second is level with the marker along +X,
  // and the third is high up on the other side, so both yaw and pitch have to change.
  for (engine::Vec3 eye : {engine::Vec3(0, 5, -10), engine::Vec3(12, 1, 3), engine::Vec3(-4, 9, 8)}) {
    camera.SetPosition(eye);
    g.RunFrames(1);
    const engine::Vec3 toCamera = glm::normalize(eye - marker.position());
    EXPECT_GT(glm::dot(marker.forward(), toCamera), 0.9999f) << eye.x << ", " << eye.y << ", " << eye.z;
    // Yaw and pitch leave the right axis horizontal, so a y component in it can only come from
    // roll.
    EXPECT_NEAR(marker.right().y, 0.f, 1e-4f) << "world up stays up: no roll";
  }
}

}  // namespace
}  // namespace game::testing
