#pragma once
// What the Recast build makes of the boxes, and all Detour needs to make the navigation mesh
// from: the live build hands it straight to NavMesh::FromData, a bake stores it in a file.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/navigation/nav_geometry.hpp"
#include "engine/physics/bounds.hpp"

namespace engine {

// The agent the mesh is built for, and the voxel size it is built at (world units, degrees).
struct NavMeshSettings {
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentClimb = 0.4f;
  float maxSlope = 45.f;
};

// One tile's polygons and the detail triangles that give their heights, as Recast lays them out.
struct NavTileData {
  // Every polygon has this many vertex slots, unused ones kNoIndex, then as many neighbour slots.
  static constexpr int kMaxPolygonVertices = 6;
  static constexpr uint16_t kNoIndex = 0xffff;
  // A neighbour slot with this bit set is an edge with no neighbour in the tile; its low four
  // bits say which side of the tile it lies on (0 to 3), or 0xf when on none.
  static constexpr uint16_t kBorderEdge = 0x8000;

  int column = 0, row = 0;
  Bounds bounds;
  std::vector<uint16_t> vertices;  // x, y, z in cells (cellSize, cellHeight) from bounds.min
  std::vector<uint16_t> polygons;  // per polygon: vertex slots, then neighbour slots
  // Per polygon: first detail vertex, detail vertex count (its own vertices first), first
  // triangle, triangle count.
  std::vector<uint32_t> detailMeshes;
  std::vector<float> detailVertices;     // x, y, z in world units
  std::vector<uint8_t> detailTriangles;  // per triangle: three indices into its polygon's detail vertices, edge flags

  int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
  int polygonCount() const { return static_cast<int>(polygons.size() / (2 * kMaxPolygonVertices)); }
  int detailVertexCount() const { return static_cast<int>(detailVertices.size() / 3); }
  int detailTriangleCount() const { return static_cast<int>(detailTriangles.size() / 4); }
};

struct NavMeshData {
  NavMeshSettings settings;
  Vec3 origin{0.f};  // the corner of tile (0, 0)
  float tileSize = 0.f;
  int columns = 0, rows = 0;
  Bounds walkable;                 // of the walkable boxes
  std::vector<NavTileData> tiles;  // only those with polygons, in row order
};

// Recast or Detour refused the geometry (out of memory, too many vertices for one tile).
class NavMeshError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Voxelises the boxes and makes the polygons of every tile; nothing when the boxes leave
// nothing to walk on. Throws NavMeshError when Recast fails.
std::optional<NavMeshData> BuildNavMeshData(std::span<const NavBox> boxes, const NavMeshSettings& settings);

}  // namespace engine
