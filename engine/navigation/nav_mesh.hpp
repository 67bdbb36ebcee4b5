#pragma once
// A Detour navigation mesh built with Recast from floor and obstacle boxes (in tiles of 32 m),
// with the query object that searches it.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/navigation/nav_geometry.hpp"
#include "engine/navigation/nav_mesh_data.hpp"
#include "engine/physics/bounds.hpp"

namespace engine {

struct NavPoint {
  dtPolyRef poly = 0;
  Vec3 position{0.f};
};

class NavMesh {
 public:
  // Every polygon carries this flag: Detour's queries skip polygons whose flags are 0.
  static constexpr unsigned short kWalkableFlag = 1;

  // Null when the boxes leave nothing to walk on (no floors, or floors too small or too
  // cluttered for the agent). Throws NavMeshError when the libraries fail.
  static std::unique_ptr<NavMesh> Build(std::span<const NavBox> boxes, const NavMeshSettings& settings);
  // The mesh of built or baked data (which must have a tile). Throws NavMeshError when Detour
  // refuses it.
  static std::unique_ptr<NavMesh> FromData(const NavMeshData& data);
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // The point of the mesh nearest to `p` within `halfExtents` of it.
  std::optional<NavPoint> FindNearest(Vec3 p, Vec3 halfExtents) const;
  // The point of the mesh nearest to `p`, however far away.
  std::optional<NavPoint> FindNearestAnywhere(Vec3 p) const;
  // The point nearest to `target` among those that can be walked to from polygon `from`.
  std::optional<NavPoint> NearestReachable(dtPolyRef from, Vec3 target) const;

  dtNavMesh& detour() { return *mesh_; }
  dtNavMeshQuery& query() const { return *query_; }
  int polygonCount() const;

 private:
  NavMesh() = default;
  // Tile `index`, or null where the grid has no tile.
  const dtMeshTile* Tile(int index) const;
  // The polygon's place among all the mesh's polygons.
  int IndexOf(dtPolyRef poly) const;
  void FindIslands();
  int IslandOf(dtPolyRef poly) const { return islands_[IndexOf(poly)]; }
  std::optional<NavPoint> NearestOnIsland(Vec3 p, int island) const;

  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  dtQueryFilter filter_;
  Bounds bounds_;                        // of the walkable boxes
  std::vector<int> firstPolygonOfTile_;  // by tile index, and one past the last
  std::vector<int> islands_;             // per polygon: the connected part of the mesh it is in
};

}  // namespace engine
