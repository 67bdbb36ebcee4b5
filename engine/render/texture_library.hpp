#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/texture.hpp"

namespace engine {

// Textures by name, each loaded once and shared. A name is either generated or a file:
//   solid:RRGGBB, solid:RRGGBBAA   a flat colour (hex), 4 x 4 pixels; "white" = solid:ffffff
//   checker, checker:N             64 x 64, N x N squares (default 8), white and grey
//   stripes, stripes:N, stripes:N:P 64 x 16, N white stripes across u (default 4) on clear,
//                                  shifted by the fraction P of a stripe period (0..1) —
//                                  frames of a moving pattern for animated lines
//   anything else                  assets/textures/NAME.png
// Errors (unknown generator arguments, a missing or unreadable file) throw SceneError
// naming the texture and the file.
class TextureLibrary {
 public:
  explicit TextureLibrary(std::filesystem::path assetsRoot) : assetsRoot_(std::move(assetsRoot)) {}

  std::shared_ptr<const Texture> Get(std::string_view name);
  // Calls visit(const Texture&) for every texture loaded so far: a scene's are all loaded once
  // it is (its files name them), so a renderer can upload them before its first frame.
  template <class Visit>
  void ForEachLoaded(Visit visit) const {
    for (const auto& [name, texture] : loaded_) visit(*texture);
  }

 private:
  Texture Load(const std::string& name) const;
  Texture LoadPng(const std::string& name) const;

  std::filesystem::path assetsRoot_;
  std::map<std::string, std::shared_ptr<const Texture>, std::less<>> loaded_;
  uint64_t lastId_ = 0;
};

}  // namespace engine
