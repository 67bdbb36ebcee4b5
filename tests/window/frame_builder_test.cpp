/*
 * Loads a fixture scene into a headless session, runs a few frames and checks the frame
 * description built from it, without drawing anything. The description lists meshes, characters,
 * lines, texts, particles and UI items apart. World items keep world coordinates, while UI items
 * are scaled from the 1080 x 1920 screen to the picture. Input goes the other way round: taps are
 * given in screen units and their effect is read from the next build.
 */
#include "app/frame_builder.hpp"

#include <gtest/gtest.h>

#include "app/session.hpp"
#include "engine/input/input_system.hpp"
#include "engine/render/camera.hpp"
#include "run_command.hpp"

namespace app {
namespace {

namespace gl = engine::gl;
using windowtest::Fixture;

constexpr int kWidth = 540;  // half the game's 1080 x 1920 screen
constexpr int kHeight = 960;

// Compares by component, so a failure names the index that is off. Positions are passed as a
// matrix's fourth column, with w = 1.
void ExpectNear(glm::vec4 actual, glm::vec4 expected, const char* what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4) << what << "[" << i << "]";
}

class FrameBuilderTest : public ::testing::Test {
 protected:
  FrameBuilderTest() : session(OptionsFor(data)) {
    session.Start();
    // Three frames bring the animation to 3/60 = 0.05 s, the pose time checked below.
    for (int i = 0; i < 3; ++i) session.RunFrame(1.f / 60.f);
  }

  // Static because it runs in the initialiser list, before the session exists.
  static Options OptionsFor(const windowtest::TempFolder& folder) {
    Options o;
    o.headless = true;
    o.scene = Fixture("frame_parts.json");
    o.dataDir = folder.path().string();
    return o;
  }

  const gl::FrameDesc& Build() { return builder.Build(session.world(), kWidth, kHeight); }
  // One half of a tap: a press, or with `release` the lifting of the same finger. The frame that
  // follows lets the UI act on it. The point is in screen units, not picture pixels.
  void Tap(engine::Vec2 point, bool release) {
    auto* input = session.world().FindSystem<engine::InputSystem>();
    if (release)
      input->FingerUp(0, point);
    else
      input->FingerDown(0, point);
    session.RunFrame(1.f / 60.f);
  }

  // Must stay above the session, whose options are made from this folder: members are built in
  // this order, and destroyed in reverse, so the folder also outlives the session.
  windowtest::TempFolder data{"frame_builder"};
  Session session;
  FrameBuilder builder;
};

TEST_F(FrameBuilderTest, DescribesWhatTheCameraSeesSkippingWhatIsHiddenOrSwitchedOff) {
  const gl::FrameDesc& frame = Build();
  const engine::Camera* camera = engine::Camera::Current(session.world());
  EXPECT_EQ(frame.view, camera->ViewMatrix());
  // The cast matters: as integers 540 / 960 would be 0. The matrices are compared exactly, so the
  // builder has to use the camera's own for this aspect ratio.
  EXPECT_EQ(frame.projection, camera->ProjectionMatrix(static_cast<float>(kWidth) / kHeight));

  ASSERT_EQ(frame.meshes.size(), 1u) << "a disabled renderer and one under an inactive parent draw nothing";
  EXPECT_EQ(frame.meshes[0].mesh, gl::MeshKind::Sphere);
  ExpectNear(frame.meshes[0].color, {0.2f, 0.4f, 0.6f, 1.f}, "sphere colour");
  ExpectNear(frame.meshes[0].model[3], {1.f, 0.5f, 0.f, 1.f}, "sphere position");

  ASSERT_EQ(frame.characters.size(), 1u);
  const gl::CharacterDraw& guard = frame.characters[0];
  EXPECT_EQ(guard.pose, "idle") << "posed by the parent's animator";
  EXPECT_NEAR(guard.poseTime, 3.f / 60.f, 1e-4);
  ExpectNear(guard.model[3], {-2.f, 0.f, 3.f, 1.f}, "feet at the object's origin");
  // w = 0 makes this a direction, free of the translation: the model's +z has to come out as the
  // world's +x.
  ExpectNear(guard.model * glm::vec4(0.f, 0.f, 1.f, 0.f), {1.f, 0.f, 0.f, 0.f}, "facing the object's forward");

  ASSERT_EQ(frame.lines.size(), 1u);
  ASSERT_EQ(frame.lines[0].points.size(), 3u);
  EXPECT_EQ(frame.lines[0].points[1], glm::vec3(1.f, 2.f, 0.f));
  EXPECT_FLOAT_EQ(frame.lines[0].width, 0.3f);

  ASSERT_EQ(frame.texts.size(), 1u);
  EXPECT_EQ(frame.texts[0].text, "EXIT");
  EXPECT_EQ(frame.texts[0].align, gl::TextAlign::LowerLeft);
  ExpectNear(frame.texts[0].model[3], {0.f, 3.f, 5.f, 1.f}, "sign position");

  ASSERT_EQ(frame.particles.size(), 5u);
  EXPECT_FLOAT_EQ(frame.particles[0].size, 0.25f);
}

TEST_F(FrameBuilderTest, UiIsScaledToThePictureWithARaisedPanelsContentsOverIt) {
  const gl::FrameDesc& frame = Build();
  // The list is in drawing order, back to front: score, panel, button, label. The count is
  // asserted first because the lines below index into it.
  ASSERT_EQ(frame.ui.size(), 4u);
  ASSERT_TRUE(std::holds_alternative<gl::UiText>(frame.ui[0])) << "the score, on the bottom layer";
  EXPECT_EQ(std::get<gl::UiText>(frame.ui[0]).text, "Score");
  ASSERT_TRUE(std::holds_alternative<gl::UiQuad>(frame.ui[1])) << "the panel on layer 10";
  ASSERT_TRUE(std::holds_alternative<gl::UiQuad>(frame.ui[2])) << "its button, over it";
  const auto& button = std::get<gl::UiQuad>(frame.ui[2]);
  // 400 x 200 in the middle of the 1080 x 1920 screen: half that in the picture.
  EXPECT_FLOAT_EQ(button.x, 170.f);
  // The button's lower edge is at 960 - 100 = 860 on the screen, and half of that is 430.
  EXPECT_FLOAT_EQ(button.y, 430.f);
  EXPECT_FLOAT_EQ(button.w, 200.f);
  EXPECT_FLOAT_EQ(button.h, 100.f);
  ASSERT_TRUE(std::holds_alternative<gl::UiText>(frame.ui[3]));
  EXPECT_EQ(std::get<gl::UiText>(frame.ui[3]).text, "OK");
  EXPECT_FLOAT_EQ(std::get<gl::UiText>(frame.ui[3]).fontPx, 40.f);
}

TEST_F(FrameBuilderTest, APressedButtonIsDrawnDarkerAndTheTapReachesItOverItsPanel) {
  // Copied out, not kept as a reference, so that the colour can be compared with one from a later
  // build.
  const glm::vec4 color = std::get<gl::UiQuad>(Build().ui[2]).color;
  // The middle of the screen, inside the button, which spans x 340 to 740 and y 860 to 1060.
  Tap({540.f, 960.f}, false);
  const glm::vec4 pressed = std::get<gl::UiQuad>(Build().ui[2]).color;
  EXPECT_LT(pressed.g, color.g * 0.9f);
  EXPECT_EQ(pressed.a, color.a);
  Tap({540.f, 960.f}, true);
  // The click comes with the release. Hiding the panel takes its button and label along, so three
  // of the four items go.
  EXPECT_EQ(Build().ui.size(), 1u) << "the button hid its panel: only the score is left";
}

TEST_F(FrameBuilderTest, WithNoCameraTheFrameIsTheBackgroundAndTheUi) {
  session.world().FindById("camera")->SetActive(false);
  const gl::FrameDesc& frame = Build();
  EXPECT_TRUE(frame.meshes.empty() && frame.characters.empty() && frame.lines.empty() && frame.texts.empty() &&
              frame.particles.empty());
  EXPECT_EQ(frame.clearColor, kSkyColor);
  // The UI is placed by the screen, not the camera, so its four items remain.
  EXPECT_EQ(frame.ui.size(), 4u);
}

}  // namespace
}  // namespace app
