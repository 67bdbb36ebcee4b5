/*
 * Draws a world offscreen and stores the picture as a PNG, turning failures reported by the GL
 * layer into a std::runtime_error that starts with "screenshot: ". The first save opens the
 * context and then the renderer on it; later saves reuse both.
 */
#include "app/screenshot.hpp"

#include <stdexcept>
#include <string>

#include "engine/render/gl/gl_context.hpp"
#include "engine/render/gl/png_file.hpp"
#include "engine/render/gl/renderer.hpp"

namespace app {

void SaveScreenshot(const engine::gl::Renderer& renderer, const std::filesystem::path& file) {
  std::string error;
  if (!engine::gl::WritePng(file.string(), renderer.frameWidth(), renderer.frameHeight(), renderer.ReadPixels(), error))
    throw std::runtime_error("screenshot: " + error);
}

// Constructor and destructor are defined here because the header only forward-declares GlContext
// and Renderer, and unique_ptr needs the complete types to destroy them.
OffscreenPictureWriter::OffscreenPictureWriter() = default;
OffscreenPictureWriter::~OffscreenPictureWriter() = default;

void OffscreenPictureWriter::Open() {
  context_ = std::make_unique<engine::gl::GlContext>();
  if (!context_->OpenOffscreen()) throw std::runtime_error("screenshot: " + context_->error());
  renderer_ = std::make_unique<engine::gl::Renderer>();
  if (!renderer_->Init()) throw std::runtime_error("screenshot: " + renderer_->error());
}

void OffscreenPictureWriter::Save(engine::World& world, int widthPx, int heightPx, const std::filesystem::path& file) {
  if (!renderer_) Open();
  if (!renderer_->Draw(builder_.Build(world, widthPx, heightPx), widthPx, heightPx))
    throw std::runtime_error("screenshot: " + renderer_->error());
  SaveScreenshot(*renderer_, file);
}

}  // namespace app
