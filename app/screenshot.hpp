#pragma once
// Screenshots: the renderer's last frame as a PNG, from the window or with no display at all.
#include <filesystem>
#include <memory>

#include "app/frame_builder.hpp"
#include "app/window_module.hpp"

namespace engine {
class World;
namespace gl {
class GlContext;
class Renderer;
}  // namespace gl
}  // namespace engine

namespace app {

// Writes the renderer's last frame to `file`; throws std::runtime_error naming the file and why not.
void SaveScreenshot(const engine::gl::Renderer& renderer, const std::filesystem::path& file);

// Draws pictures of the world with no window (software GL through EGL), so screenshots work
// on machines with no display. The context opens on the first picture.
class OffscreenPictureWriter final : public PictureWriter {
 public:
  OffscreenPictureWriter();
  ~OffscreenPictureWriter() override;

  void Save(engine::World& world, int widthPx, int heightPx, const std::filesystem::path& file) override;

 private:
  void Open();

  std::unique_ptr<engine::gl::GlContext> context_;
  std::unique_ptr<engine::gl::Renderer> renderer_;  // after the context: destroyed first
  FrameBuilder builder_;
};

}  // namespace app
