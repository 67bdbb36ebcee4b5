#include "engine/navigation/nav_mesh.hpp"

#include <cmath>

namespace engine {

namespace {

constexpr float kReachTolerance = 1e-3f;
// How far from a point its nearest point on the mesh is first looked for.
constexpr Vec3 kNearbyReach{2.f, 4.f, 2.f};

}  // namespace

NavMesh::~NavMesh() {
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

std::optional<NavPoint> NavMesh::FindNearest(Vec3 p, Vec3 halfExtents) const {
  NavPoint found;
  float nearest[3];
  if (dtStatusFailed(query_->findNearestPoly(&p.x, &halfExtents.x, &filter_, &found.poly, nearest)) || !found.poly)
    return std::nullopt;
  found.position = Vec3(nearest[0], nearest[1], nearest[2]);
  // Detour clamps the search box to the mesh's bounds, so it can answer from outside the box.
  if (glm::any(glm::greaterThan(glm::abs(found.position - p), halfExtents + Vec3(kReachTolerance))))
    return std::nullopt;
  return found;
}

std::optional<NavPoint> NavMesh::FindNearestAnywhere(Vec3 p) const {
  Vec3 reach = glm::abs(p - bounds_.center()) + bounds_.size() * 0.5f + Vec3(1.f);
  return FindNearest(p, reach);
}

std::optional<NavPoint> NavMesh::NearestReachable(dtPolyRef from, Vec3 target) const {
  std::optional<NavPoint> nearest = FindNearest(target, kNearbyReach);
  if (!nearest) nearest = FindNearestAnywhere(target);
  if (!nearest || IslandOf(nearest->poly) == IslandOf(from)) return nearest;
  return NearestOnIsland(target, IslandOf(from));
}

int NavMesh::polygonCount() const { return static_cast<int>(islands_.size()); }

const dtMeshTile* NavMesh::Tile(int index) const {
  const dtNavMesh& mesh = *mesh_;
  const dtMeshTile* tile = mesh.getTile(index);
  return tile->header ? tile : nullptr;
}

int NavMesh::IndexOf(dtPolyRef poly) const {
  unsigned int salt, tile, index;
  mesh_->decodePolyId(poly, salt, tile, index);
  return firstPolygonOfTile_[tile] + static_cast<int>(index);
}

// Floods the polygon links: Detour finds no path between islands, only the way toward one.
void NavMesh::FindIslands() {
  firstPolygonOfTile_.assign(mesh_->getMaxTiles() + 1, 0);
  for (int t = 0; t < mesh_->getMaxTiles(); ++t) {
    const dtMeshTile* tile = Tile(t);
    firstPolygonOfTile_[t + 1] = firstPolygonOfTile_[t] + (tile ? tile->header->polyCount : 0);
  }
  islands_.assign(firstPolygonOfTile_.back(), -1);
  std::vector<dtPolyRef> open;
  int island = 0;
  for (int t = 0; t < mesh_->getMaxTiles(); ++t) {
    const dtMeshTile* tile = Tile(t);
    for (int p = 0; tile && p < tile->header->polyCount; ++p) {
      if (islands_[firstPolygonOfTile_[t] + p] >= 0) continue;
      islands_[firstPolygonOfTile_[t] + p] = island;
      open.push_back(mesh_->getPolyRefBase(tile) | static_cast<dtPolyRef>(p));
      while (!open.empty()) {
        dtPolyRef poly = open.back();
        open.pop_back();
        const dtMeshTile* at = nullptr;
        const dtPoly* shape = nullptr;
        mesh_->getTileAndPolyByRefUnsafe(poly, &at, &shape);
        for (unsigned int l = shape->firstLink; l != DT_NULL_LINK; l = at->links[l].next) {
          int& next = islands_[IndexOf(at->links[l].ref)];
          if (next >= 0) continue;
          next = island;
          open.push_back(at->links[l].ref);
        }
      }
      ++island;
    }
  }
}

std::optional<NavPoint> NavMesh::NearestOnIsland(Vec3 p, int island) const {
  std::optional<NavPoint> best;
  float bestDistance = INFINITY;
  for (int t = 0; t < mesh_->getMaxTiles(); ++t) {
    const dtMeshTile* tile = Tile(t);
    for (int i = 0; tile && i < tile->header->polyCount; ++i) {
      if (islands_[firstPolygonOfTile_[t] + i] != island) continue;
      NavPoint candidate{mesh_->getPolyRefBase(tile) | static_cast<dtPolyRef>(i)};
      if (dtStatusFailed(query_->closestPointOnPoly(candidate.poly, &p.x, &candidate.position.x, nullptr))) continue;
      float distance = glm::distance(candidate.position, p);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = candidate;
      }
    }
  }
  return best;
}

}  // namespace engine
