#include "engine/render/gl/primitive_mesh.hpp"

#include <gtest/gtest.h>

namespace engine::gl {
namespace {

// The renderer culls the faces of closed primitives turned away from the eye by their winding,
// so every triangle must wind counter-clockwise seen from the side its normals face.
TEST(PrimitiveMeshTest, EveryTriangleWindsTowardsItsNormals) {
  for (MeshKind kind :
       {MeshKind::Box, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder, MeshKind::Plane, MeshKind::Quad}) {
    const MeshData mesh = BuildPrimitive(kind);
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    int facing = 0;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
      const MeshVertex& a = mesh.vertices[mesh.indices[i]];
      const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
      const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
      const glm::vec3 winding = glm::cross(b.position - a.position, c.position - a.position);
      if (glm::length(winding) < 1e-6f) continue;  // a pole's sliver: no area to show
      EXPECT_GT(glm::dot(winding, a.normal + b.normal + c.normal), 0.f)
          << "kind " << static_cast<int>(kind) << ", triangle " << i / 3;
      ++facing;
    }
    EXPECT_GT(facing, 0) << "kind " << static_cast<int>(kind);
  }
}

}  // namespace
}  // namespace engine::gl
