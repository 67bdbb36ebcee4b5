/*
 * Checks that a GL context opens with or without a display, and that a window shows the same
 * picture as an offscreen one. Draw opens a context, renders the fixed Scene through a Renderer
 * and returns the bytes read back, plus the window's own bytes when there is a window. The last
 * test compares those buffers byte for byte, so both paths must use the same scene at the same
 * size.
 */
#include "engine/render/gl/gl_context.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <string>

#include "engine/render/gl/renderer.hpp"

namespace engine::gl {
namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 200;

// Unsets an environment variable for one test and puts it back after it.
class ScopedUnset {
 public:
  explicit ScopedUnset(const char* name) : name_(name) {
    // The value is copied into a string first, because the pointer from getenv may stop being
    // valid once the environment changes.
    if (const char* old = std::getenv(name)) old_ = old;
    unsetenv(name);
  }
  ~ScopedUnset() {
    // A variable that was not set to begin with stays unset, while one set to an empty string
    // comes back empty.
    if (old_) setenv(name_, old_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

FrameDesc Scene() {
  FrameDesc frame;
  const glm::vec3 eye{0.f, 4.f, -6.f};
  frame.view = glm::lookAtLH(eye, glm::vec3{0.f}, glm::vec3{0.f, 1.f, 0.f});
  frame.projection = glm::perspectiveLH_NO(glm::radians(60.f), static_cast<float>(kWidth) / kHeight, 0.1f, 100.f);
  frame.cameraPos = eye;
  MeshDraw floor{MeshKind::Plane, glm::mat4{1.f}, {0.8f, 0.8f, 0.7f, 1.f}};
  floor.castsShadow = false;
  frame.meshes.push_back(floor);
  frame.meshes.push_back({MeshKind::Box, glm::translate(glm::mat4{1.f}, {1.f, 0.5f, 0.f}), {1.f, 0.f, 0.f, 1.f}});
  frame.characters.push_back({glm::mat4{1.f}, {0.2f, 0.4f, 0.9f, 1.f}, "Move", 0.3f});
  frame.ui.push_back(UiText{"Hi", 0.f, 150.f, kWidth, 50.f, 30.f, {0.f, 0.f, 0.f, 1.f}, TextAlign::MiddleCenter});
  return frame;
}

// Draws the scene in a fresh context; with a window, also returns what the window's own
// framebuffer holds once the frame is presented.
struct Shot {
  std::vector<uint8_t> frame;
  std::vector<uint8_t> window;
};

Shot Draw(bool inWindow) {
  // Declared before the renderer so that it is destroyed after it, and GL outlives the object that
  // draws with it.
  GlContext context;
  const bool open = inWindow ? context.OpenWindow(kWidth, kHeight) : context.OpenOffscreen();
  EXPECT_TRUE(open) << context.error();
  if (!open) return {};
  Renderer renderer;
  EXPECT_TRUE(renderer.Init()) << renderer.error();
  EXPECT_TRUE(renderer.Draw(Scene(), kWidth, kHeight)) << renderer.error();
  Shot shot{renderer.ReadPixels(), {}};
  if (inWindow) {
    int width = 0, height = 0;
    context.DrawableSize(width, height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    renderer.Present(width, height);
    shot.window.resize(shot.frame.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The back buffer has to be read before SwapBuffers, since its contents are undefined after a
    // swap.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, shot.window.data());
    context.SwapBuffers();
  }
  return shot;
}

TEST(GlContext, WithoutADisplayVariableThereIsNoDisplayButOffscreenWorks) {
  ScopedUnset x11("DISPLAY");
  ScopedUnset wayland("WAYLAND_DISPLAY");
  EXPECT_FALSE(GlContext::HasDisplay());
  GlContext context;
  ASSERT_TRUE(context.OpenOffscreen()) << context.error();
  EXPECT_FALSE(context.hasWindow());
  EXPECT_EQ(context.window(), nullptr);
  GlContext window;
  EXPECT_FALSE(window.OpenWindow());
  EXPECT_FALSE(window.error().empty());
}

// Run under xvfb-run (or on a desktop) to check the window path; without a display there
// is no window to compare with.
TEST(GlContext, WindowShowsTheSamePictureAsOffscreen) {
  if (!GlContext::HasDisplay()) GTEST_SKIP() << "no display: run under xvfb-run to check the window path";
  const Shot offscreen = Draw(false);
  const Shot window = Draw(true);
  // Draw returns empty buffers when a context fails to open, and two empty buffers would compare
  // equal below.
  ASSERT_FALSE(offscreen.frame.empty());
  EXPECT_TRUE(offscreen.frame == window.frame) << "the same scene drew differently in a window";
  EXPECT_TRUE(window.window == window.frame) << "the window does not show the drawn frame";
}

}  // namespace
}  // namespace engine::gl
