#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

namespace engine {

class Registry;

// A coloured, optionally textured, rectangle: its object's UiRect (scene fields "color",
// "texture" a TextureLibrary name, empty for a plain colour).
class Image final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Image";
  static void Bind(Registry& r);

  // Channels as set, nominally 0 to 1; anything above 1 draws as full (255 is simply
  // opaque). DrawColor is the colour clamped as drawn.
  Vec4 color() const { return color_; }
  void SetColor(Vec4 color) { color_ = color; }
  Vec4 DrawColor() const { return glm::clamp(color_, Vec4(0.f), Vec4(1.f)); }

  // Loaded by name on first use; null for a plain colour.
  const std::shared_ptr<const Texture>& texture();
  void SetTexture(std::shared_ptr<const Texture> texture);

  void Validate() const override;
  void Awake() override;

 private:
  Vec4 color_{1.f};
  std::string textureName_;
  std::shared_ptr<const Texture> texture_;
};

}  // namespace engine
