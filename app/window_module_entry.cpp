// The window module's one export: what libhaunt_window.so offers the executable.
#include "app/game_window.hpp"
#include "app/screenshot.hpp"
#include "app/sdl_lifetime.hpp"
#include "app/window_module.hpp"

namespace {

bool HasDisplay() { return engine::gl::GlContext::HasDisplay(); }

std::unique_ptr<app::ModuleObject> StartSdl() { return std::make_unique<app::SdlLifetime>(); }

std::unique_ptr<app::ModuleObject> StartSound(engine::World& world, const std::filesystem::path& assetsRoot) {
  return std::make_unique<app::WindowSound>(world, assetsRoot);
}

std::unique_ptr<app::PlayWindow> OpenWindow(app::Session& session, bool demo) {
  return std::make_unique<app::GameWindow>(session, demo);
}

std::unique_ptr<app::PictureWriter> PictureWriter() { return std::make_unique<app::OffscreenPictureWriter>(); }

}  // namespace

// The exported name must stay equal to kWindowModuleSymbol, which dlsym looks up. Without braces,
// extern "C" also gives this const external linkage, which a const at namespace scope otherwise
// lacks. The pointers are filled by position, so their order must follow WindowModule's fields.
extern "C" __attribute__((visibility("default")))
const app::WindowModule haunt_window_module{HasDisplay, StartSdl, StartSound, OpenWindow, PictureWriter};
