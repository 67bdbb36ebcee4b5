#include "engine/render/gl/primitive_mesh.hpp"

#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine::gl {
namespace {

// How finely round primitives are cut: columns round the axis, and rows from pole to pole.
struct Roundness {
  int segments;
  int rings;
};
constexpr Roundness kFull{16, 12};
// For the shadow map: a quarter of the triangles. Its outline lies within 8% of the radius inside
// the full one's, about a texel for a body a metre across in a level-sized map, which the map's
// soft 2 x 2 edge blurs. Its corners are corners of the full mesh and its faces lie within it,
// so a lit point of the full surface never finds it between itself and the sun.
constexpr Roundness kCoarse{8, 6};

void AddQuad(MeshData& mesh, glm::vec3 centre, glm::vec3 right, glm::vec3 up, glm::vec3 normal) {
  const auto first = static_cast<uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back({centre - right + up, normal, {0.f, 0.f}});
  mesh.vertices.push_back({centre + right + up, normal, {1.f, 0.f}});
  mesh.vertices.push_back({centre + right - up, normal, {1.f, 1.f}});
  mesh.vertices.push_back({centre - right - up, normal, {0.f, 1.f}});
  mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

// Joins consecutive rings of `columns + 1` vertices each (the seam is duplicated for its uv),
// each ring below the one before it and its columns going round from +X towards +Z.
void StitchRings(MeshData& mesh, uint32_t first, int rings, int columns) {
  const auto stride = static_cast<uint32_t>(columns + 1);
  for (int ring = 0; ring + 1 < rings; ++ring) {
    for (int column = 0; column < columns; ++column) {
      const uint32_t a = first + static_cast<uint32_t>(ring) * stride + static_cast<uint32_t>(column);
      const uint32_t b = a + stride;
      mesh.indices.insert(mesh.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  }
}

MeshData Box() {
  MeshData mesh;
  const float h = 0.5f;
  AddQuad(mesh, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
  AddQuad(mesh, {0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});
  AddQuad(mesh, {h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
  AddQuad(mesh, {-h, 0, 0}, {0, 0, -h}, {0, h, 0}, {-1, 0, 0});
  AddQuad(mesh, {0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
  AddQuad(mesh, {0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});
  return mesh;
}

// A sphere of radius 0.5 whose upper half is lifted by `stretch` and lower half lowered by it:
// stretch 0 is the sphere, stretch 0.5 the capsule of height 2.
MeshData StretchedSphere(float stretch, Roundness round) {
  MeshData mesh;
  const float radius = 0.5f;
  const int halfRings = round.rings / 2;
  int rings = 0;
  for (int half = 0; half < 2; ++half) {
    // The equator ring appears in both halves so the straight middle section has its own rows.
    for (int step = 0; step <= halfRings; ++step) {
      const int ring = half * halfRings + step;
      const float polar = glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(round.rings);
      const float lift = half == 0 ? stretch : -stretch;
      for (int column = 0; column <= round.segments; ++column) {
        const float azimuth = glm::two_pi<float>() * static_cast<float>(column) / static_cast<float>(round.segments);
        const glm::vec3 normal{std::sin(polar) * std::cos(azimuth), std::cos(polar),
                               std::sin(polar) * std::sin(azimuth)};
        const glm::vec2 uv{static_cast<float>(column) / static_cast<float>(round.segments),
                           static_cast<float>(ring) / static_cast<float>(round.rings)};
        mesh.vertices.push_back({normal * radius + glm::vec3{0.f, lift, 0.f}, normal, uv});
      }
      ++rings;
    }
  }
  StitchRings(mesh, 0, rings, round.segments);
  return mesh;
}

void AddDisc(MeshData& mesh, float y, float normalY, int segments) {
  const auto centre = static_cast<uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back({{0.f, y, 0.f}, {0.f, normalY, 0.f}, {0.5f, 0.5f}});
  for (int column = 0; column <= segments; ++column) {
    const float azimuth = glm::two_pi<float>() * static_cast<float>(column) / static_cast<float>(segments);
    const glm::vec2 dir{std::cos(azimuth), std::sin(azimuth)};
    mesh.vertices.push_back({{dir.x * 0.5f, y, dir.y * 0.5f}, {0.f, normalY, 0.f}, dir * 0.5f + 0.5f});
  }
  for (uint32_t column = 0; column < static_cast<uint32_t>(segments); ++column) {
    const uint32_t from = centre + 1 + column, to = from + 1;
    if (normalY > 0.f)
      mesh.indices.insert(mesh.indices.end(), {centre, to, from});
    else
      mesh.indices.insert(mesh.indices.end(), {centre, from, to});
  }
}

MeshData Cylinder(int segments) {
  MeshData mesh;
  for (float y : {1.f, -1.f}) {
    for (int column = 0; column <= segments; ++column) {
      const float azimuth = glm::two_pi<float>() * static_cast<float>(column) / static_cast<float>(segments);
      const glm::vec3 normal{std::cos(azimuth), 0.f, std::sin(azimuth)};
      const glm::vec2 uv{static_cast<float>(column) / static_cast<float>(segments), y > 0.f ? 0.f : 1.f};
      mesh.vertices.push_back({normal * 0.5f + glm::vec3{0.f, y, 0.f}, normal, uv});
    }
  }
  StitchRings(mesh, 0, 2, segments);
  AddDisc(mesh, 1.f, 1.f, segments);
  AddDisc(mesh, -1.f, -1.f, segments);
  return mesh;
}

MeshData Primitive(MeshKind kind, Roundness round) {
  switch (kind) {
    case MeshKind::Box:
      return Box();
    case MeshKind::Sphere:
      return StretchedSphere(0.f, round);
    case MeshKind::Capsule:
      return StretchedSphere(0.5f, round);
    case MeshKind::Cylinder:
      return Cylinder(round.segments);
    case MeshKind::Plane: {
      MeshData mesh;
      AddQuad(mesh, {0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 1, 0});
      return mesh;
    }
    case MeshKind::Quad: {
      MeshData mesh;
      AddQuad(mesh, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
      return mesh;
    }
  }
  return {};
}

}  // namespace

MeshData BuildPrimitive(MeshKind kind) { return Primitive(kind, kFull); }
MeshData BuildShadowCaster(MeshKind kind) { return Primitive(kind, kCoarse); }

bool IsClosed(MeshKind kind) { return kind != MeshKind::Plane && kind != MeshKind::Quad; }

glm::vec3 PrimitiveHalfExtents(MeshKind kind) {
  switch (kind) {
    case MeshKind::Capsule:
    case MeshKind::Cylinder:
      return {0.5f, 1.f, 0.5f};
    case MeshKind::Plane:
      return {5.f, 0.f, 5.f};
    case MeshKind::Quad:
      return {0.5f, 0.5f, 0.f};
    case MeshKind::Box:
    case MeshKind::Sphere:
      break;
  }
  return {0.5f, 0.5f, 0.5f};
}

}  // namespace engine::gl
