#pragma once
// Triangle geometry of the unit primitives (sizes in frame_desc.hpp's MeshKind).
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/render/gl/frame_desc.hpp"

namespace engine::gl {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;  // image space: v grows downwards, like TextureImage rows
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
};

// Every triangle is wound counter-clockwise seen from the side its vertex normals face.
MeshData BuildPrimitive(MeshKind kind);
// The primitive as the shadow map draws it: round ones cut more coarsely, inside the full shape.
MeshData BuildShadowCaster(MeshKind kind);

// Whether the primitive encloses a volume (Box, Sphere, Capsule, Cylinder): then from any
// viewpoint outside it only the faces turned towards the viewer can show.
bool IsClosed(MeshKind kind);

// Half the primitive's size along each model axis, for fitting the shadow map around casters.
glm::vec3 PrimitiveHalfExtents(MeshKind kind);

}  // namespace engine::gl
