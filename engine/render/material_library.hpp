#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/material.hpp"
#include "engine/render/texture_library.hpp"

namespace engine {

// Shared materials by name: the built-in "Default" (white, untextured) or
// assets/materials/NAME.json, {"color": [r, g, b] or [r, g, b, a], "texture": "TEXTURE"},
// both keys optional (TextureLibrary names the textures). Each name is loaded once per
// scene: Reset (at scene unload) drops run-time changes, so a level that retextures a
// shared material starts from the file again when it is replayed.
class MaterialLibrary {
 public:
  static constexpr std::string_view kDefault = "Default";

  MaterialLibrary(std::filesystem::path assetsRoot, TextureLibrary& textures)
      : assetsRoot_(std::move(assetsRoot)), textures_(textures) {}

  // Throws SceneError naming the file and what is wrong in it.
  std::shared_ptr<Material> Get(std::string_view name);
  void Reset() { loaded_.clear(); }

 private:
  Material Load(const std::string& name) const;

  std::filesystem::path assetsRoot_;
  TextureLibrary& textures_;
  std::map<std::string, std::shared_ptr<Material>, std::less<>> loaded_;
};

}  // namespace engine
