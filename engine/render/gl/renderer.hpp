#pragma once
// Draws a FrameDesc with OpenGL 3.3 core: lit meshes and characters with sun shadows, camera-
// facing lines and particles, 3D text, then the UI on top. A frame goes into the renderer's own
// framebuffer of the requested size; Present copies it to a window and ReadPixels reads it back
// for screenshots, so both show the same picture. A window showing frames at its own size has
// them drawn straight into it (DrawToWindow), which saves software GL a copy of every pixel.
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
  // Draws the frame into the current context's window framebuffer (which has a depth buffer)
  // of widthPx x heightPx, its own size: nothing to Present, and nothing for ReadPixels.
  bool DrawToWindow(const FrameDesc& frame, int widthPx, int heightPx);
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
  // Uploads an image now rather than on the frame that first draws it (a scene's images, as it loads).
  void Upload(const TextureImage& image);
  // Draws one throwaway frame of every kind of thing the renderer draws, at the size and into the
  // framebuffer frames will have (the window's, or the renderer's own), so that the GL driver
  // readies each now (software GL compiles its code for each combination of state and target)
  // rather than on the frame that first shows it. False with error() set when that size is
  // impossible.
  bool WarmUp(int widthPx, int heightPx, bool intoWindow);

 private:
  struct Resources;
  // Where a frame goes: a framebuffer (0, the window's) and its size.
  struct Target {
    unsigned framebuffer;
    int width, height;
  };

  bool DrawInto(const Target& target, const FrameDesc& frame);
  void DrawSolids(const FrameDesc& frame, const glm::mat4& viewProjection, const Target& target);
  void DrawSprites3D(const FrameDesc& frame, const glm::mat4& viewProjection);
  void DrawUi(const FrameDesc& frame, int widthPx, int heightPx);

  std::unique_ptr<Resources> gl_;
  std::string error_;
};

}  // namespace engine::gl
