#include "engine/render/gl/primitive_mesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine::gl {
namespace {

// The renderer culls the faces of closed primitives turned away from the eye by their winding,
// so every triangle must wind counter-clockwise seen from the side its normals face.
// The shadow pass culls the same way.
TEST(PrimitiveMeshTest, EveryTriangleWindsTowardsItsNormals) {
  for (MeshKind kind : kMeshKinds)
    for (const MeshData& mesh : {BuildPrimitive(kind), BuildShadowCaster(kind)}) {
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

// A caster's corners are corners of the drawn primitive, so the caster (convex, like it) lies
// inside it and cannot shadow its lit side; the round ones have at most half the triangles.
TEST(PrimitiveMeshTest, ShadowCastersAreCoarserPrimitivesWithinTheDrawnOnes) {
  for (MeshKind kind : kMeshKinds) {
    const MeshData drawn = BuildPrimitive(kind);
    const MeshData caster = BuildShadowCaster(kind);
    for (const MeshVertex& corner : caster.vertices) {
      const bool shared = std::any_of(drawn.vertices.begin(), drawn.vertices.end(), [&](const MeshVertex& v) {
        return glm::distance(v.position, corner.position) < 1e-5f;
      });
      EXPECT_TRUE(shared) << "kind " << static_cast<int>(kind) << ": a caster corner off the primitive";
    }
    const bool round = kind == MeshKind::Sphere || kind == MeshKind::Capsule || kind == MeshKind::Cylinder;
    if (round) {
      EXPECT_LE(2 * caster.indices.size(), drawn.indices.size()) << "kind " << static_cast<int>(kind);
    }
  }
}

}  // namespace
}  // namespace engine::gl
