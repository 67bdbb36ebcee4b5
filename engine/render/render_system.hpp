#pragma once
#include <filesystem>

#include "engine/core/world.hpp"
#include "engine/render/material_library.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/texture_library.hpp"

namespace engine {

// The rendering data of a World: the screen, and the texture and material assets that
// renderers, cameras and UI elements share. It draws nothing (the GL renderer reads the
// components) and has no per-frame work.
class RenderSystem final : public System {
 public:
  // `assetsRoot` holds materials/ and textures/ (the folder that holds scenes/).
  explicit RenderSystem(std::filesystem::path assetsRoot) : textures_(assetsRoot), materials_(assetsRoot, textures_) {}

  // The render system of `world`; throws std::logic_error when InstallRender was not called.
  static RenderSystem& Of(const World& world);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  TextureLibrary& textures() { return textures_; }
  MaterialLibrary& materials() { return materials_; }

  void SceneUnloading() override { materials_.Reset(); }

 private:
  Screen screen_;
  TextureLibrary textures_;
  MaterialLibrary materials_;
};

}  // namespace engine
