/*
 * Holds an image's colour and texture, looking the texture up by name through the render system.
 */
#include "engine/ui/image.hpp"

#include "engine/core/world.hpp"
#include "engine/render/render_system.hpp"
#include "engine/scene/registry.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

void Image::Bind(Registry& r) { r.Type<Image>().Field("color", &Image::color_).Field("texture", &Image::textureName_); }

void Image::Awake() { UiRect::Require(object()); }

void Image::Validate() const {
  RenderSystem* render = world().FindSystem<RenderSystem>();
  // Without a render system the name goes unchecked; otherwise a bad one fails while the scene is
  // being built.
  if (!render || textureName_.empty()) return;
  try {
    render->textures().Get(textureName_);
  } catch (const SceneError& e) {
    throw FieldError(std::string("texture: ") + e.what());
  }
}

const std::shared_ptr<const Texture>& Image::texture() {
  // Once set, texture_ is returned without another lookup.
  if (!texture_ && !textureName_.empty()) texture_ = RenderSystem::Of(world()).textures().Get(textureName_);
  return texture_;
}

void Image::SetTexture(std::shared_ptr<const Texture> texture) {
  // The name must be read before the move below empties the pointer.
  textureName_ = texture ? texture->name : std::string();
  texture_ = std::move(texture);
}

}  // namespace engine
