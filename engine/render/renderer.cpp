/*
 * Resolves a material name to a shared Material on first use and caches the pointer. Validate
 * looks up the same name early, so a bad one fails as a field error before anything draws.
 */
#include "engine/render/renderer.hpp"

#include "engine/core/world.hpp"
#include "engine/render/render_system.hpp"

namespace engine {

const std::shared_ptr<Material>& Renderer::sharedMaterial() {
  if (!material_) material_ = RenderSystem::Of(world()).materials().Get(materialName_);
  return material_;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (material) materialName_ = material->name;
  material_ = std::move(material);
}

void Renderer::Validate() const {
  RenderSystem* render = world().FindSystem<RenderSystem>();
  if (!render) return;  // a world without rendering has nothing to check against
  try {
    // The result is dropped, but the library keeps the material for sharedMaterial to find.
    render->materials().Get(materialName_);
  } catch (const SceneError& e) {
    throw FieldError(std::string("material: ") + e.what());
  }
}

}  // namespace engine
