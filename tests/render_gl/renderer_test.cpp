/*
 * Draws small scenes offscreen and checks the pixels that come back. A test builds a FrameDesc,
 * usually with Looking, passes it to Render, which fills pixels_, and then samples that buffer at
 * points found by Project or given directly in screen pixels. Project repeats the camera
 * arithmetic on the CPU, so a sample fails when the renderer's idea of a position differs from the
 * matrices. The context and renderer are shared by the suite and must exist before the first draw,
 * while pixels_ belongs to one test and holds its latest frame.
 */
#include "engine/render/gl/renderer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <set>

#include "engine/animation/animator_controller.hpp"
#include "engine/render/gl/gl_context.hpp"

namespace engine::gl {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 300;
// These channels are 51, 102 and 153 out of 255, so the background survives storage in 8 bits
// without rounding.
const glm::vec4 kBackground{0.2f, 0.4f, 0.6f, 1.f};
const glm::vec4 kRed{1.f, 0.f, 0.f, 1.f};
const glm::vec4 kGreen{0.f, 1.f, 0.f, 1.f};

// One offscreen context and renderer for the whole suite: a machine where GL cannot start
// fails every test here, loudly, rather than skipping them.
class RendererTest : public ::testing::Test {
 protected:
  // A failure is stored as text instead of being asserted here, so that SetUp can report the same
  // reason in each test. The renderer is created after the context opens, because its Init needs
  // working GL.
  static void SetUpTestSuite() {
    context_ = std::make_unique<GlContext>();
    if (!context_->OpenOffscreen()) {
      setupError_ = "no offscreen OpenGL: " + context_->error();
      return;
    }
    renderer_ = std::make_unique<Renderer>();
    if (!renderer_->Init()) setupError_ = "renderer: " + renderer_->error();
  }
  static void TearDownTestSuite() {
    // The renderer goes first, while the context it drew with still exists.
    renderer_.reset();
    context_.reset();
  }
  void SetUp() override { ASSERT_TRUE(setupError_.empty()) << setupError_; }

  // A camera at `eye` looking at `target`, lit so that colours show unchanged (ambient 1).
  static FrameDesc Looking(glm::vec3 eye, glm::vec3 target, glm::vec3 up = {0.f, 1.f, 0.f}) {
    FrameDesc frame;
    frame.view = glm::lookAtLH(eye, target, up);
    frame.projection = glm::perspectiveLH_NO(glm::radians(60.f), static_cast<float>(kWidth) / kHeight, 0.1f, 100.f);
    frame.cameraPos = eye;
    frame.clearColor = kBackground;
    frame.ambient = 1.f;
    return frame;
  }

  // Where a world point lands on screen, in pixels from the bottom left.
  static glm::ivec2 Project(const FrameDesc& frame, glm::vec3 point) {
    // The point must lie in front of the camera, or the division by w gives a meaningless place.
    // Looking from the origin along +Z, the point (1.5, 0, 5) has ndc x = 0.3 / (0.577 * 200 /
    // 300), about 0.779, which maps to column 177, and ndc y = 0, which maps to row 150. The cast
    // drops the fraction, giving the pixel that contains the point.
    const glm::vec4 clip = frame.projection * frame.view * glm::vec4(point, 1.f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth), static_cast<int>((ndc.y * 0.5f + 0.5f) * kHeight)};
  }

  // A failed ASSERT leaves this helper but not the test that called it, so later checks may still
  // run on whatever pixels_ then holds. The size check is what makes the indexing in Pixel valid
  // for points on the screen.
  void Render(const FrameDesc& frame) {
    ASSERT_TRUE(renderer_->Draw(frame, kWidth, kHeight)) << renderer_->error();
    pixels_ = renderer_->ReadPixels();
    ASSERT_EQ(pixels_.size(), static_cast<size_t>(kWidth) * kHeight * 4);
  }

  glm::vec4 Pixel(glm::ivec2 at) const {
    // Rows are stored from the bottom with 4 bytes to a pixel, so (2, 2) starts at byte (2 * 200 +
    // 2) * 4 = 1608. There is no bounds check: x must be in 0 to 199 and y in 0 to 299.
    const size_t i = (static_cast<size_t>(at.y) * kWidth + at.x) * 4;
    return glm::vec4{pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]} / 255.f;
  }

  static bool Near(glm::vec4 a, glm::vec4 b, float tolerance = 0.02f) {
    // Alpha is compared as well, so a pixel of the right colour but the wrong opacity does not
    // match.
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec4{tolerance}));
  }

  ::testing::AssertionResult ColourAt(glm::ivec2 at, glm::vec4 expected, float tolerance = 0.02f) const {
    const glm::vec4 actual = Pixel(at);
    if (Near(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << at.x << ", " << at.y << ") is (" << actual.r << ", "
                                         << actual.g << ", " << actual.b << ", " << actual.a << "), expected ("
                                         << expected.r << ", " << expected.g << ", " << expected.b << ", " << expected.a
                                         << ")";
  }

  // Counts over a half-open rectangle: `from` is included and `to` is not, so neighbouring
  // rectangles that share an edge do not count a pixel twice.
  int CountNear(glm::ivec2 from, glm::ivec2 to, glm::vec4 colour, float tolerance) const {
    int count = 0;
    for (int y = from.y; y < to.y; ++y) {
      for (int x = from.x; x < to.x; ++x) count += Near(Pixel({x, y}), colour, tolerance) ? 1 : 0;
    }
    return count;
  }

  static MeshDraw Box(glm::vec3 at, glm::vec4 colour, float size = 1.f) {
    // The scale applies to the box before the translation, so its size does not move its centre
    // away from `at`.
    return {MeshKind::Box, glm::scale(glm::translate(glm::mat4{1.f}, at), glm::vec3{size}), colour};
  }

  // Static because gtest makes a new fixture object for each test, and these have to outlive it.
  static inline std::unique_ptr<GlContext> context_;
  static inline std::unique_ptr<Renderer> renderer_;
  static inline std::string setupError_;
  std::vector<uint8_t> pixels_;
};

// The camera looks along +Z with +X to the right of the screen and +Y up: a box placed off
// centre shows on that side, never mirrored.
TEST_F(RendererTest, BoxShowsItsColourWhereTheCameraProjectsIt) {
  const glm::vec3 positions[] = {{0.f, 0.f, 5.f}, {1.5f, 0.f, 5.f}, {0.f, 2.f, 6.f}, {-1.5f, -1.5f, 6.f}};
  for (glm::vec3 position : positions) {
    FrameDesc frame = Looking({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
    frame.meshes.push_back(Box(position, kRed, 0.8f));
    Render(frame);
    const glm::ivec2 centre = Project(frame, position);
    // Both sides are false for a centred or left-hand box: x = 0 gives column 100, which is not
    // beyond 105. The margin of 5 pixels keeps rounding at the centre from counting as right.
    EXPECT_EQ(position.x > 0.f, centre.x > kWidth / 2 + 5) << "+X is screen right";
    EXPECT_EQ(position.y > 0.f, centre.y > kHeight / 2 + 5) << "+Y is screen up";
    EXPECT_TRUE(ColourAt(centre, kRed)) << "box at x " << position.x << " y " << position.y;
    // A centred box is its own mirror image, so only an offset one can show a flip. For x = 1.5 at
    // depth 5 the centre is column 177 and the mirrored sample is column 22.
    if (position.x != 0.f) {
      EXPECT_TRUE(ColourAt({kWidth - 1 - centre.x, centre.y}, kBackground)) << "mirrored in x";
    }
    if (position.y != 0.f) {
      EXPECT_TRUE(ColourAt({centre.x, kHeight - 1 - centre.y}, kBackground)) << "mirrored in y";
    }
    EXPECT_TRUE(ColourAt({2, 2}, kBackground));
  }
}

TEST_F(RendererTest, NearerMeshesHideFartherOnes) {
  FrameDesc frame = Looking({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
  frame.meshes.push_back(Box({0.f, 0.f, 5.f}, kRed));
  frame.meshes.push_back(Box({0.f, 0.f, 8.f}, kGreen, 3.f));  // drawn later, but behind
  Render(frame);
  EXPECT_TRUE(ColourAt(Project(frame, {0.f, 0.f, 5.f}), kRed));
  // The line of sight to x 1.2 at depth 8 crosses depth 5 at x 0.75, past the side of the red box,
  // so this samples the part of the green box that sticks out.
  EXPECT_TRUE(ColourAt(Project(frame, {1.2f, 0.f, 8.f}), kGreen));
}

// Closed meshes draw only their faces turned towards the camera: whatever is inside one stays
// hidden behind its near side, mirrored or not, and a flattened one still shows.
TEST_F(RendererTest, ClosedMeshesHideWhatIsInsideThem) {
  struct Case {
    MeshKind kind;
    glm::vec3 scale;
  };
  // The first four keep their winding. The last four have an odd number of negative axes, so their
  // determinant is negative and their triangles wind the other way on screen; culling that ignored
  // this would drop the near faces and keep the far ones.
  const Case cases[] = {{MeshKind::Box, glm::vec3{3.f}},         {MeshKind::Sphere, glm::vec3{3.f}},
                        {MeshKind::Capsule, glm::vec3{3.f}},     {MeshKind::Cylinder, glm::vec3{3.f}},
                        {MeshKind::Box, {-3.f, 3.f, 3.f}},       {MeshKind::Sphere, {3.f, 3.f, -3.f}},
                        {MeshKind::Capsule, {-3.f, -3.f, -3.f}}, {MeshKind::Cylinder, {3.f, -3.f, 3.f}}};
  for (const Case& c : cases) {
    FrameDesc frame = Looking({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
    frame.meshes.push_back({c.kind, glm::scale(glm::translate(glm::mat4{1.f}, {0.f, 0.f, 8.f}), c.scale), kRed});
    // Listed after the closed mesh and placed at its centre, so it shows through if the near faces
    // are missing or depth is not tested.
    frame.meshes.push_back(Box({0.f, 0.f, 8.f}, kGreen, 0.5f));
    Render(frame);
    EXPECT_TRUE(ColourAt(Project(frame, {0.f, 0.f, 8.f}), kRed))
        << "kind " << static_cast<int>(c.kind) << ", scale " << c.scale.x << " " << c.scale.y << " " << c.scale.z;
  }
  // Looking straight down, the usual up of +Y would be parallel to the view and leave lookAt with
  // no sideways direction, so +Z serves as up.
  FrameDesc frame = Looking({0.f, 5.f, 0.f}, {0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
  // A height of 0 makes the determinant 0, which is neither mirrored nor unmirrored, and the box
  // must still be drawn from above.
  frame.meshes.push_back({MeshKind::Box, glm::scale(glm::mat4{1.f}, {2.f, 0.f, 2.f}), kRed});
  Render(frame);
  EXPECT_TRUE(ColourAt(Project(frame, {0.f, 0.f, 0.f}), kRed)) << "a box of height 0";
}

TEST_F(RendererTest, FacesTurnedFromTheSunKeepOnlyTheAmbientShare) {
  struct Case {
    glm::vec3 lightDir;
    glm::vec3 scale;
    // The box is white, so this one number is the red, green and blue expected at its centre.
    float expected;
  };
  // The box face the camera sees faces -Z; sunlight travelling +Z falls straight on it. A box
  // flattened to no depth still shows, and lights, that face; a mirrored one lights the same.
  const Case cases[] = {{{0.f, 0.f, 1.f}, {1.f, 1.f, 1.f}, 1.f},
                        {{0.f, 0.f, -1.f}, {1.f, 1.f, 1.f}, 0.3f},
                        {{0.f, 0.f, 1.f}, {1.f, 1.f, 0.f}, 1.f},
                        {{0.f, 0.f, 1.f}, {-1.f, 1.f, 1.f}, 1.f}};
  for (const Case& c : cases) {
    FrameDesc frame = Looking({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
    frame.ambient = 0.3f;
    frame.lightDir = c.lightDir;
    frame.meshes.push_back(
        {MeshKind::Box, glm::scale(glm::translate(glm::mat4{1.f}, {0.f, 0.f, 5.f}), c.scale), {1.f, 1.f, 1.f, 1.f}});
    Render(frame);
    EXPECT_TRUE(ColourAt(Project(frame, {0.f, 0.f, 5.f}), {c.expected, c.expected, c.expected, 1.f}))
        << "light travelling z " << c.lightDir.z << ", scale " << c.scale.x << " " << c.scale.y << " " << c.scale.z;
  }
}

TEST_F(RendererTest, MeshesShadowTheFloorOnTheFarSideFromTheSun) {
  // The same box twice, the second mirrored in x. Its outline does not change, so the shadow must
  // not either, even though its winding is reversed.
  const glm::mat4 casters[] = {glm::translate(glm::mat4{1.f}, {0.f, 2.f, 0.f}),
                               glm::scale(glm::translate(glm::mat4{1.f}, {0.f, 2.f, 0.f}), {-1.f, 1.f, 1.f})};
  for (const glm::mat4& caster : casters) {
    FrameDesc frame = Looking({0.f, 12.f, 0.f}, {0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
    frame.ambient = 0.4f;
    // A ray through the box's centre at height 2 moves 2 along +X while it falls to the floor, so
    // the shadow is centred on x = 2. The point at x = -2 is equally far on the other side and
    // stays lit.
    frame.lightDir = {1.f, -1.f, 0.f};  // shadows fall towards +X
    MeshDraw floor{MeshKind::Plane, glm::mat4{1.f}, {1.f, 1.f, 1.f, 1.f}};
    floor.castsShadow = false;
    frame.meshes.push_back(floor);
    frame.meshes.push_back({MeshKind::Box, caster, kRed});
    Render(frame);
    const glm::vec4 shadowed = Pixel(Project(frame, {2.f, 0.f, 0.f}));
    const glm::vec4 sunlit = Pixel(Project(frame, {-2.f, 0.f, 0.f}));
    // The first column's x is the x scale, negative for the mirrored box. Full shadow leaves about
    // the ambient 0.4 on the white floor, hence the limit of 0.5.
    EXPECT_LT(shadowed.r, 0.5f) << "mirrored: " << (caster[0].x < 0.f);
    EXPECT_GT(sunlit.r, 0.6f) << "mirrored: " << (caster[0].x < 0.f);
  }
}

TEST_F(RendererTest, SeeThroughMeshesBlendOverWhatIsBehind) {
  FrameDesc frame = Looking({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
  frame.meshes.push_back(Box({0.f, 0.f, 4.f}, {0.f, 1.f, 0.f, 0.5f}));  // listed first, drawn after the opaque
  frame.meshes.push_back(Box({0.f, 0.f, 8.f}, kRed, 3.f));
  Render(frame);
  // Half green over opaque red gives 0.5 of each, and the frame's own alpha is expected to stay 1.
  // Drawing in list order would instead let the nearer box hide the red one or be blended with the
  // background.
  EXPECT_TRUE(ColourAt(Project(frame, {0.f, 0.f, 4.f}), {0.5f, 0.5f, 0.f, 1.f}, 0.03f));
}

// Images are given top row first; a textured quad shows them upright and unmirrored.
TEST_F(RendererTest, TexturesShowUprightOnMeshesAndUi) {
  const uint8_t checker[] = {255, 0, 0,   255, 0,   255, 0,   255,   // top: red, green
                             0,   0, 255, 255, 255, 255, 255, 255};  // bottom: blue, white
  const TextureImage image{2, 2, checker, 7};
  const glm::vec4 topLeft = kRed, topRight = kGreen, bottomLeft{0.f, 0.f, 1.f, 1.f};

  FrameDesc frame = Looking({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
  MeshDraw quad{MeshKind::Quad,
                glm::scale(glm::translate(glm::mat4{1.f}, {0.f, 0.f, 3.f}), glm::vec3{2.f}),
                {1.f, 1.f, 1.f, 1.f},
                image};
  frame.meshes.push_back(quad);
  frame.ui.push_back(UiQuad{10.f, 10.f, 40.f, 40.f, 0.f, {1.f, 1.f, 1.f, 1.f}, image});
  Render(frame);
  // Samples sit in the middle of an image pixel's share of the quad, away from the borders where
  // neighbouring colours may mix.
  EXPECT_TRUE(ColourAt(Project(frame, {-0.5f, 0.5f, 3.f}), topLeft, 0.05f));
  EXPECT_TRUE(ColourAt(Project(frame, {0.5f, 0.5f, 3.f}), topRight, 0.05f));
  EXPECT_TRUE(ColourAt(Project(frame, {-0.5f, -0.5f, 3.f}), bottomLeft, 0.05f));
  // The UI quad spans 10 to 50, so 20 and 40 lie a quarter and three quarters of the way across.
  // The top row of the image appears at the larger y, because UI y counts upwards.
  EXPECT_TRUE(ColourAt({20, 40}, topLeft, 0.05f));
  EXPECT_TRUE(ColourAt({40, 40}, topRight, 0.05f));
  EXPECT_TRUE(ColourAt({20, 20}, bottomLeft, 0.05f));
}

TEST_F(RendererTest, ChangedImagesUploadAgainOnlyWhenTheirVersionChanges) {
  uint8_t pixel[] = {255, 0, 0, 255};
  FrameDesc frame = Looking({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
  frame.ui.push_back(UiQuad{0.f, 0.f, 50.f, 50.f, 0.f, {1.f, 1.f, 1.f, 1.f}, {1, 1, pixel, 42, 1}});
  Render(frame);
  EXPECT_TRUE(ColourAt({25, 25}, kRed));

  // The frame refers to this array and holds no copy of it, so the change reaches the renderer as
  // soon as it uploads again.
  pixel[0] = 0;
  pixel[1] = 255;
  Render(frame);
  EXPECT_TRUE(ColourAt({25, 25}, kRed)) << "same version: the uploaded copy is kept";
  std::get<UiQuad>(frame.ui[0]).texture.version = 2;
  Render(frame);
  EXPECT_TRUE(ColourAt({25, 25}, kGreen));
}

// UI rectangles are in pixels from the bottom left, drawn over the scene in list order.
TEST_F(RendererTest, UiQuadsCoverTheirRectangleFromTheBottomLeftInListOrder) {
  FrameDesc frame = Looking({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
  frame.meshes.push_back(Box({0.f, 0.f, 2.f}, {1.f, 1.f, 1.f, 1.f}, 3.f));
  frame.ui.push_back(UiQuad{20.f, 10.f, 60.f, 30.f, 0.f, kRed});
  frame.ui.push_back(UiQuad{50.f, 10.f, 60.f, 30.f, 0.f, kGreen});
  // The centre is (120, 205). Turned by 90 degrees, the 40 by 10 quad covers x 115 to 125 and y
  // 185 to 225, so (120, 220) is inside only when turned and (105, 205) only when not.
  frame.ui.push_back(UiQuad{100.f, 200.f, 40.f, 10.f, 90.f, kRed});  // stood on end about its centre
  Render(frame);
  EXPECT_TRUE(ColourAt({30, 25}, kRed));
  // Red covers x 20 to 80 and green 50 to 110, so x 60 lies in the overlap.
  EXPECT_TRUE(ColourAt({60, 25}, kGreen)) << "the later quad covers the earlier";
  // If y counted down from the top, row 275 would fall inside the red quad; instead it shows the
  // white box behind.
  EXPECT_TRUE(ColourAt({30, kHeight - 25}, {1.f, 1.f, 1.f, 1.f})) << "y counts up from the bottom";
  EXPECT_TRUE(ColourAt({10, 25}, {1.f, 1.f, 1.f, 1.f}));
  EXPECT_TRUE(ColourAt({120, 220}, kRed));
  EXPECT_TRUE(ColourAt({105, 205}, {1.f, 1.f, 1.f, 1.f}));
}

TEST_F(RendererTest, UiTextInksItsBoxOnTheAnchoredSide) {
  struct Case {
    TextAlign align;
    bool left;
  };
  for (const Case c : {Case{TextAlign::MiddleLeft, true}, Case{TextAlign::MiddleRight, false}}) {
    FrameDesc frame = Looking({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
    frame.ui.push_back(
        UiText{"Hi", 0.f, 100.f, static_cast<float>(kWidth), 100.f, 40.f, {1.f, 1.f, 1.f, 1.f}, c.align});
    Render(frame);
    const int leftInk = CountNear({0, 100}, {kWidth / 2, 200}, {1.f, 1.f, 1.f, 1.f}, 0.1f);
    const int rightInk = CountNear({kWidth / 2, 100}, {kWidth, 200}, {1.f, 1.f, 1.f, 1.f}, 0.1f);
    EXPECT_GT(c.left ? leftInk : rightInk, 50);
    // White is far from the background in red, so untouched pixels do not count as ink and the
    // empty half can be held to exactly 0.
    EXPECT_EQ(c.left ? rightInk : leftInk, 0);
    EXPECT_EQ(CountNear({0, 0}, {kWidth, 100}, {1.f, 1.f, 1.f, 1.f}, 0.1f), 0) << "nothing below the box";
  }
}

// Lines, particles and 3D text all draw where they are placed, whatever the camera's angle.
TEST_F(RendererTest, LinesParticlesAndTextDrawWhereTheyArePlaced) {
  const glm::vec3 points[] = {{-1.f, 0.f, 5.f}, {1.f, 0.f, 5.f}};
  // The second eye looks at the same target from the side and above, so geometry that faced a
  // fixed direction or ignored the view would miss its expected pixel.
  const glm::vec3 eyes[] = {{0.f, 0.f, 0.f}, {3.f, 2.f, 1.f}};
  for (glm::vec3 eye : eyes) {
    FrameDesc frame = Looking(eye, {0.f, 0.f, 5.f});
    frame.lines.push_back({points, 0.3f, kRed});
    frame.particles.push_back({{0.f, 1.5f, 5.f}, 0.6f, kGreen});
    frame.texts.push_back({"H", glm::translate(glm::mat4{1.f}, {0.f, -1.5f, 5.f}), 1.f, {1.f, 1.f, 0.f, 1.f}});
    Render(frame);
    EXPECT_TRUE(ColourAt(Project(frame, {0.5f, 0.f, 5.f}), kRed)) << "line, eye x " << eye.x;
    EXPECT_TRUE(ColourAt(Project(frame, {0.f, 1.5f, 5.f}), kGreen)) << "particle, eye x " << eye.x;
    const glm::ivec2 text = Project(frame, {0.f, -1.5f, 5.f});
    // A glyph has gaps, so ink is counted in a 30 by 30 pixel window around the anchor instead of
    // testing a single pixel.
    EXPECT_GT(CountNear(text - 15, text + 15, {1.f, 1.f, 0.f, 1.f}, 0.1f), 40) << "text, eye x " << eye.x;
  }
}

TEST_F(RendererTest, CharactersStandOrLieAsTheirPoseSays) {
  struct Case {
    const char* pose;
    bool chestUp;
  };
  for (const Case c : {Case{"idle", true}, Case{"collapse", false}}) {
    FrameDesc frame = Looking({0.f, 1.f, -4.f}, {0.f, 1.f, 0.f});
    frame.characters.push_back({glm::mat4{1.f}, kRed, c.pose, 5.f});
    Render(frame);
    // The result is turned into a plain bool because a missing chest is the right answer for
    // "collapse". The sample is at height 1.2, where a standing body is and a fallen one is not.
    EXPECT_EQ(static_cast<bool>(ColourAt(Project(frame, {0.f, 1.2f, 0.f}), kRed)), c.chestUp) << c.pose;
  }
}

// What a player sees must follow the animator: every stance the shipped controllers name draws a
// body that differs from standing, seen from where a stride and a reach both show.
TEST_F(RendererTest, EveryStanceTheGameUsesDrawsUnlikeStanding) {
  // Returns a copy of pixels_, since the next Render overwrites it. Pose is the sole difference
  // between two pictures, so a changed pixel comes from the stance.
  auto picture = [this](std::string_view pose) {
    FrameDesc frame = Looking({3.f, 1.5f, 3.f}, {0.f, 0.9f, 0.f});
    frame.characters.push_back({glm::mat4{1.f}, kRed, pose, 1.15f});
    Render(frame);
    return pixels_;
  };
  const std::vector<uint8_t> standing = picture("idle");
  const std::filesystem::path animators = std::filesystem::path(HAUNT_SOURCE_DIR) / "assets/animators";
  std::set<Stance> used;
  for (const auto& entry : std::filesystem::directory_iterator(animators)) {
    if (entry.path().extension() != ".json") continue;
    const auto controller = AnimatorController::Load(entry.path(), entry.path().filename().string());
    for (const AnimatorState& state : controller.states()) used.insert(state.stance);
  }
  // Without this check, a folder with no usable controllers would leave the set empty and the loop
  // below would pass without testing anything.
  ASSERT_TRUE(used.contains(Stance::Walk) && used.contains(Stance::Run));
  // Idle is the picture the others are compared with, so it would show 0 changed pixels.
  used.erase(Stance::Idle);
  for (Stance stance : used) {
    const std::vector<uint8_t> posed = picture(StanceName(stance));
    int changed = 0;
    // A pixel counts once if its red or green byte differs. The red body and the background differ
    // in both, so a limb that moved is noticed without looking at blue.
    for (size_t i = 0; i < posed.size(); i += 4) changed += posed[i] != standing[i] || posed[i + 1] != standing[i + 1];
    EXPECT_GT(changed, 40) << StanceName(stance) << " looks like standing";
  }
}

TEST_F(RendererTest, ImpossibleFrameSizesAreRefusedWithTheSize) {
  const FrameDesc frame = Looking({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
  EXPECT_FALSE(renderer_->Draw(frame, 0, 100));
  EXPECT_NE(renderer_->error().find("0 x 100"), std::string::npos) << renderer_->error();
  // The renderer is shared by the suite, so a refused size must not spoil later draws.
  EXPECT_TRUE(renderer_->Draw(frame, kWidth, kHeight)) << "a good size works again";
}

}  // namespace
}  // namespace engine::gl
