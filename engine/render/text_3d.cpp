/*
 * Makes Text3D's fields available to scenes and SetText callable by name, registering the anchor
 * names before the field using them.
 */
#include "engine/render/text_3d.hpp"

#include "engine/scene/registry.hpp"

namespace engine {

void Text3D::Bind(Registry& r) {
  BindTextAnchor(r);
  r.Type<Text3D>()
      .Field("text", &Text3D::text_)
      .Field("size", &Text3D::size_)
      .Field("color", &Text3D::color_)
      .Field("anchor", &Text3D::anchor_)
      .Method("SetText", &Text3D::SetText);
}

}  // namespace engine
