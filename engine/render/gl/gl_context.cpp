/*
 * Opens an OpenGL 3.3 core context in one of two ways, an SDL window or a surfaceless EGL context,
 * and tears down whichever is open. Both ways first close what was there and clear the error, then
 * store each handle as soon as it exists, so that a failure at a later step can go through Fail
 * and have Close release what was built so far. Both end in CheckVersion, which needs the new
 * context current.
 */
#include "engine/render/gl/gl_context.hpp"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine::gl {
namespace {

// epoxy_gl_version gives ten times the major version plus the minor, so 3.3 is 33 and 4.6 is 46.
constexpr int kRequiredGlVersion = 33;

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// eglGetError also resets the error, so this is called once, straight after the call that failed.
std::string EglErrorText() {
  char text[32];
  std::snprintf(text, sizeof text, "EGL error 0x%04X", static_cast<unsigned>(eglGetError()));
  return text;
}

bool DisplayNamed() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"); }

// With no usable session SDL falls back to video drivers that show nothing.
bool VideoDriverShowsWindows() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

}  // namespace

GlContext::~GlContext() { Close(); }

// SDL counts subsystem starts, so the paired quit here leaves a window that is already open
// running.
bool GlContext::HasDisplay() {
  if (!DisplayNamed() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const bool shows = VideoDriverShowsWindows();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shows;
}

// The caller builds the message before Close runs, so the error text it quotes is read before
// Close's own SDL and EGL calls can replace it. Close leaves error_ alone.
bool GlContext::Fail(std::string message) {
  error_ = std::move(message);
  Close();
  return false;
}

bool GlContext::CheckVersion() {
  const int version = epoxy_gl_version();
  if (version >= kRequiredGlVersion) return true;
  char text[96];
  std::snprintf(text, sizeof text, "OpenGL %d.%d is too old: the renderer needs 3.3 core", version / 10, version % 10);
  return Fail(text);
}

bool GlContext::OpenWindow(int widthPx, int heightPx, const char* title) {
  Close();
  error_.clear();
  if (!DisplayNamed()) return Fail("cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset)");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(std::string("cannot start SDL video: ") + SDL_GetError());
  if (!VideoDriverShowsWindows()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Fail(std::string("cannot open a window: SDL found no display, only its \"") + SDL_GetCurrentVideoDriver() +
                "\" video driver");
  }
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Frames shown at the window's own size are drawn straight into it, depth tested.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, widthPx, heightPx,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Fail(std::string("cannot open a window: ") + SDL_GetError());
  }
  sdlContext_ = SDL_GL_CreateContext(window_);
  // window_ is set by now, so Close inside Fail destroys the window and stops video; until then
  // the quit had to be explicit.
  if (sdlContext_ == nullptr) return Fail(std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
  // Vsync where the driver offers it; without it frames simply run unthrottled.
  SDL_GL_SetSwapInterval(1);
  return CheckVersion();
}

bool GlContext::OpenOffscreen() {
  Close();
  error_.clear();
  // libepoxy aborts the process when EGL is missing, so look for it first.
  if (dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL) == nullptr) {
    return Fail("cannot open an offscreen context: no libEGL.so.1 (install libegl1 and libegl-mesa0)");
  }
  // With no display yet, this asks for EGL's client extensions, which tell what platforms can be
  // opened.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    return Fail("cannot open an offscreen context: EGL has no surfaceless platform (Mesa's libegl-mesa0 has one)");
  }
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return Fail("cannot open an offscreen display (EGL surfaceless): " + EglErrorText());
  eglDisplay_ = display;
  if (!eglInitialize(display, nullptr, nullptr)) return Fail("cannot start EGL: " + EglErrorText());
  // EGL starts each thread on OpenGL ES, so desktop GL must be bound before the context is
  // created.
  if (!eglBindAPI(EGL_OPENGL_API)) return Fail("EGL offers no desktop OpenGL: " + EglErrorText());
  const EGLint contextAttributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) return Fail("cannot create an offscreen OpenGL 3.3 core context: " + EglErrorText());
  eglContext_ = context;
  // With no surface there is no default framebuffer, so drawing needs a framebuffer object.
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    return Fail("cannot make the offscreen context current: " + EglErrorText());
  }
  return CheckVersion();
}

// Handles are nulled as they are released, so a second call, or one after a partly failed open,
// does only what is left.
void GlContext::Close() {
  if (eglDisplay_ != nullptr) {
    // EGL only marks a context for deletion while it is current, so it is let go first.
    eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (eglContext_ != nullptr) eglDestroyContext(eglDisplay_, eglContext_);
    // The display stays initialised: EGL hands every caller in the process the same one,
    // so terminating it would end any other offscreen context still open.
    eglDisplay_ = nullptr;
    eglContext_ = nullptr;
  }
  if (sdlContext_ != nullptr) {
    SDL_GL_DeleteContext(sdlContext_);
    sdlContext_ = nullptr;
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void GlContext::DrawableSize(int& widthPx, int& heightPx) const {
  widthPx = heightPx = 0;
  if (window_ != nullptr) SDL_GL_GetDrawableSize(window_, &widthPx, &heightPx);
}

void GlContext::SwapBuffers() {
  if (window_ != nullptr) SDL_GL_SwapWindow(window_);
}

}  // namespace engine::gl
