#pragma once
// Draws a FrameDesc with OpenGL 3.3 core: lit meshes and characters with sun shadows, camera-
// facing lines and particles, 3D text, then the UI on top. Every frame goes into the
// renderer's own framebuffer of the requested size; Present copies it to a window and
// ReadPixels reads it back for screenshots, so both show the same picture.
//
// Needs a current context (GlContext) from Init to destruction: destroy the renderer first.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/gl/frame_desc.hpp"

namespace engine::gl {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Builds shaders, primitives and the font atlas; false with error() set on failure.
  bool Init(const std::string& fontPath = kDefaultFontPath);
  const std::string& error() const { return error_; }

  // Draws the frame at widthPx x heightPx; false with error() set when that size is impossible.
  bool Draw(const FrameDesc& frame, int widthPx, int heightPx);
  // Copies the last frame onto the current context's window framebuffer, scaled to its size.
  void Present(int windowWidthPx, int windowHeightPx) const;
  // The last frame as RGBA, rows from the bottom up (as GL reads them).
  std::vector<uint8_t> ReadPixels() const;
  int frameWidth() const;
  int frameHeight() const;

  // The size in pixels that UiText of this font size takes; wraps at wrapWidthPx when above 0.
  glm::vec2 MeasureText(std::string_view text, float fontPx, float wrapWidthPx = 0.f) const;
  // Drops every uploaded image; the next frames upload what they use again (a scene change).
  void ReleaseTextures();

 private:
  struct Resources;

  void DrawSolids(const FrameDesc& frame, const glm::mat4& viewProjection);
  void DrawSprites3D(const FrameDesc& frame, const glm::mat4& viewProjection);
  void DrawUi(const FrameDesc& frame, int widthPx, int heightPx);

  std::unique_ptr<Resources> gl_;
  std::string error_;
};

}  // namespace engine::gl
