#pragma once
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

// What mesh and line renderers share: a shared material (scene field "material", a
// MaterialLibrary name, default "Default") and a per-renderer tint (scene field "color",
// default white) that multiplies the material's colour without touching the material.
class Renderer : public Component {
 public:
  // The shared material, loaded by name on first use. Changing it (its main texture,
  // say) changes every renderer that shares it.
  const std::shared_ptr<Material>& sharedMaterial();
  // Null goes back to the material the scene named.
  void SetSharedMaterial(std::shared_ptr<Material> material);

  Vec4 color() const { return color_; }
  void SetColor(Vec4 color) { color_ = color; }
  // Material colour times tint: what the renderer draws (before the texture).
  Vec4 DrawColor() { return sharedMaterial()->color * color_; }

  // Refuses a scene whose material cannot be loaded.
  void Validate() const override;

 protected:
  template <class T>
  static void BindRendererFields(TypeBuilder<T>& type) {
    type.Field("material", static_cast<std::string T::*>(&Renderer::materialName_))
        .Field("color", static_cast<Vec4 T::*>(&Renderer::color_));
  }

 private:
  std::string materialName_{"Default"};
  std::shared_ptr<Material> material_;
  Vec4 color_{1.f};
};

}  // namespace engine
