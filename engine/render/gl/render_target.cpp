/*
 * Keeps an offscreen framebuffer with a colour and a depth renderbuffer at the size last asked
 * for. Resize reuses it when the size is unchanged and otherwise rebuilds it from nothing; Release
 * frees it and zeroes the names and the size.
 */
#include "engine/render/gl/render_target.hpp"

namespace engine::gl {

RenderTarget::~RenderTarget() { Release(); }

void RenderTarget::Release() {
  if (framebuffer_ == 0) return;
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
  framebuffer_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

bool RenderTarget::Resize(int widthPx, int heightPx, std::string& error) {
  if (framebuffer_ != 0 && widthPx == width_ && heightPx == height_) return true;
  // The old target goes before the new size is checked, so a refused size leaves no target at all.
  Release();
  GLint largest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  if (widthPx <= 0 || heightPx <= 0 || widthPx > largest || heightPx > largest) {
    error = "cannot draw a frame of " + std::to_string(widthPx) + " x " + std::to_string(heightPx) +
            " pixels (this GL allows 1 to " + std::to_string(largest) + " per side)";
    return false;
  }
  glGenFramebuffers(1, &framebuffer_);
  glGenRenderbuffers(1, &color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, widthPx, heightPx);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, widthPx, heightPx);
  // The new framebuffer stays bound on success, while the early return for an unchanged size binds
  // nothing, so the binding after Resize depends on the path taken.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the frame's framebuffer is incomplete";
    Release();
    return false;
  }
  width_ = widthPx;
  height_ = heightPx;
  return true;
}

}  // namespace engine::gl
