#pragma once
#include <epoxy/gl.h>

#include <string>

namespace engine::gl {

// The framebuffer every frame is drawn into (colour RGBA8 + depth), whether or not a window
// shows it afterwards: screenshots read it back at exactly the requested size.
class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Recreates the buffers when the size changes; false with `error` set when GL refuses.
  bool Resize(int widthPx, int heightPx, std::string& error);
  GLuint framebuffer() const { return framebuffer_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void Release();

  GLuint framebuffer_ = 0;
  GLuint color_ = 0;
  GLuint depth_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace engine::gl
