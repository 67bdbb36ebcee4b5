#pragma once
// The OpenGL 3.3 core context the renderer draws with: either a resizable window on the
// desktop (SDL2) or an offscreen context with no display at all (EGL, surfaceless). Both
// render into the renderer's own framebuffer, so a scene gives the same picture either way.
#include <string>

struct SDL_Window;

namespace engine::gl {

inline constexpr int kDefaultWindowWidth = 540;
inline constexpr int kDefaultWindowHeight = 960;

class GlContext {
 public:
  GlContext() = default;
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // True when a desktop session is there to open a window on (X11 or Wayland).
  static bool HasDisplay();

  // Each opens the context and makes it current; false with error() set on failure.
  bool OpenWindow(int widthPx = kDefaultWindowWidth, int heightPx = kDefaultWindowHeight, const char* title = "haunt");
  bool OpenOffscreen();
  void Close();

  bool isOpen() const { return window_ != nullptr || eglContext_ != nullptr; }
  bool hasWindow() const { return window_ != nullptr; }
  // The window, for the input layer's event loop; null offscreen.
  SDL_Window* window() const { return window_; }
  // The window's framebuffer in pixels (larger than its size on high-density screens).
  void DrawableSize(int& widthPx, int& heightPx) const;
  // Shows the frame drawn into the window's framebuffer; does nothing offscreen.
  void SwapBuffers();
  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string message);
  bool CheckVersion();

  SDL_Window* window_ = nullptr;
  void* sdlContext_ = nullptr;
  void* eglDisplay_ = nullptr;
  void* eglContext_ = nullptr;
  std::string error_;
};

}  // namespace engine::gl
