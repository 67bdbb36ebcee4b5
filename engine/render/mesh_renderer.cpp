/*
 * Registers MeshRenderer's scene fields and the shape names, which must keep the order of
 * MeshShape.
 */
#include "engine/render/mesh_renderer.hpp"

namespace engine {

void MeshRenderer::Bind(Registry& r) {
  r.Enum<MeshShape>({"Box", "Sphere", "Capsule", "Cylinder", "Plane", "Character"});
  auto type = r.Type<MeshRenderer>();
  type.Field("mesh", &MeshRenderer::mesh_);
  BindRendererFields(type);
}

}  // namespace engine
