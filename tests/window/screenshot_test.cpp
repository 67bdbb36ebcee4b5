/*
 * Runs the real executable headless and checks the PNG it writes, its exit code and its error
 * text. To know where the box should appear, the first test starts a second session in this
 * process with the same scene and picture size, and asks its camera. The other two tests cover a
 * path that cannot be written and a shot later than the run's given length.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/frame_builder.hpp"
#include "app/session.hpp"
#include "engine/render/camera.hpp"
#include "run_command.hpp"

namespace windowtest {
namespace {

// These must match the --width and --height written out in the first test's command, since the
// projection is scaled by them.
constexpr int kWidth = 270;
constexpr int kHeight = 480;

std::string Rgb(const unsigned char* p) {
  return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

// Where the fixture's camera puts a world point in the picture (x from the left, y from the
// top), by the game's own projection on the game's screen, scaled to the picture.
glm::ivec2 ProjectedInPicture(const std::string& dataDir, glm::vec3 world) {
  app::Options options;
  options.headless = true;
  options.scene = Fixture("red_box.json");
  options.dataDir = dataDir;
  options.width = kWidth;
  options.height = kHeight;
  app::Session session(options);
  session.Start();
  const engine::Camera* camera = engine::Camera::Current(session.world());
  const glm::vec3 p = camera->WorldToScreenPoint(world);
  const engine::Screen screen = session.screen();
  // Screen y runs up and picture y runs down, hence the subtraction. On a 1080 x 1920 screen the
  // point (540, 960) lands at (135, 240).
  return {static_cast<int>(p.x * kWidth / static_cast<float>(screen.width)),
          static_cast<int>(kHeight - p.y * kHeight / static_cast<float>(screen.height))};
}

TEST(ScreenshotTest, HeadlessPictureShowsTheBoxWhereTheCameraSeesItTheFloorTheSkyAndTheImage) {
  TempFolder dir("shot");
  const std::string png = dir / "out.png";
  CommandResult r =
      RunCommand(Haunt() + " --headless --data-dir " + (dir / "data") + " --scene " + Fixture("red_box.json") +
                 " --frames 2 --screenshot " + png + " --width 270 --height 480");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Picture picture = Picture::Load(png);
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);

  const glm::ivec2 box = ProjectedInPicture(dir / "data", {0.f, 0.5f, 0.f});
  // Picture::At does no bounds check, so the point must be known to lie inside the picture before
  // it is read.
  ASSERT_TRUE(box.x > 0 && box.x < kWidth && box.y > 0 && box.y < kHeight) << box.x << ", " << box.y;
  const unsigned char* red = picture.At(box.x, box.y);
  EXPECT_TRUE(red[0] > 100 && red[1] < 40 && red[2] < 40) << "the box's centre is " << Rgb(red);

  const unsigned char* sky = picture.At(kWidth - 1, 0);
  const glm::vec4 expectedSky = app::kSkyColor * 255.f;
  // The tolerance leaves room for rounding the colour to 8 bits per channel.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(sky[c], expectedSky[c], 1.5) << "the top corner is " << Rgb(sky);
  const unsigned char* floor = picture.At(0, kHeight - 1);
  EXPECT_TRUE(floor[0] < 50 && floor[1] < 50 && floor[2] < 50) << "the bottom corner is " << Rgb(floor);

  // The image: 400 x 200 at 40 pixels from the top left of the 1080-wide screen, a quarter in the picture.
  const unsigned char* inside = picture.At(60, 35);
  EXPECT_TRUE(inside[0] < 10 && inside[1] > 245 && inside[2] < 10) << "inside the image: " << Rgb(inside);
  // A quarter of the image's place spans x 10 to 110 and y 10 to 60. These points lie 3 pixels
  // beyond its right, bottom and left edges.
  for (glm::ivec2 outside : {glm::ivec2(113, 35), glm::ivec2(60, 63), glm::ivec2(7, 35)}) {
    const unsigned char* p = picture.At(outside.x, outside.y);
    EXPECT_FALSE(p[1] > 200 && p[0] < 60)
        << "just outside the image at " << outside.x << ", " << outside.y << ": " << Rgb(p);
  }
}

TEST(ScreenshotTest, APngThatCannotBeWrittenExitsOneWithOneLine) {
  TempFolder dir("unwritable");
  // The parent folders are never created, so opening the file fails although the rest of the run
  // can proceed.
  const std::string png = dir / "no/such/folder/out.png";
  CommandResult r = RunCommand(Haunt() + " --headless --data-dir " + (dir / "data") + " --scene " +
                               Fixture("red_box.json") + " --frames 1 --screenshot " + png);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "haunt: screenshot: cannot write " + png + ": No such file or directory\n");
}

TEST(ScreenshotTest, AShotLaterThanTheRunMakesTheRunLastUntilIt) {
  TempFolder dir("late");
  CommandResult r =
      RunCommand(Haunt() + " --headless --data-dir " + (dir / "data") + " --scene " + Fixture("red_box.json") +
                 " --frames 2 --screenshot " + (dir / "out.png") + " --at 1 --dump-state " + (dir / "s.json"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The shot at 1 s needs 1 / (1/60) = 60 frames, which overrides the 2 asked for by --frames.
  EXPECT_EQ(ReadJson(dir / "s.json")["frame"], 60) << "one second at the default 1/60";
  EXPECT_EQ(Picture::Load(dir / "out.png").width, 1080) << "the default picture is the game's 1080 x 1920 screen";
}

}  // namespace
}  // namespace windowtest
