#pragma once
#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

namespace engine {

// A shared surface look: renderers hold materials by shared pointer, so a change here
// (a new main texture, say) shows on every renderer that uses this material.
struct Material {
  std::string name;
  Vec4 color{1.f};                             // multiplies the texture
  std::shared_ptr<const Texture> mainTexture;  // null: the plain colour
};

}  // namespace engine
