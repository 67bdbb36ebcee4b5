/*
 * Joins the polygon tiles of built or baked data into one Detour mesh and answers nearest-point
 * questions on it. Loading converts each tile to Detour's format, hands it to the mesh, then makes
 * the query and labels every polygon with the island it belongs to. The labels are computed once,
 * so they hold only while the mesh's tiles stay as loaded. Reachability is then a comparison of
 * two labels, with a scan of the polygons when the nearest point lies on another island.
 */
#include "engine/navigation/nav_mesh.hpp"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <string>

namespace engine {

namespace {

// Slack for rounding in FindNearest, so that a point right on the face of the search box still
// counts.
constexpr float kReachTolerance = 1e-3f;
// How far from a point its nearest point on the mesh is first looked for.
constexpr Vec3 kNearbyReach{2.f, 4.f, 2.f};
// Size of the query's node pool: a path search that runs out of nodes ends with a partial path.
constexpr int kQueryNodes = 2048;
// Detour's polygon references have 32 bits, of which the salt needs 10.
constexpr int kReferenceBits = 22;

// Detour allocates the bytes, so dtFree must release them, also when an exception comes before the
// mesh takes them over.
struct TileBytes {
  struct Free {
    void operator()(unsigned char* p) const { dtFree(p); }
  };
  std::unique_ptr<unsigned char, Free> data;
  int size = 0;
};

// Detour's tile made of the tile's polygons. Every polygon is walkable ground.
TileBytes ToDetourTile(const NavTileData& tile, const NavMeshSettings& s) {
  std::vector<unsigned char> areas(tile.polygonCount(), RC_WALKABLE_AREA);
  std::vector<unsigned short> flags(tile.polygonCount(), NavMesh::kWalkableFlag);
  dtNavMeshCreateParams params{};
  params.verts = tile.vertices.data();
  params.vertCount = tile.vertexCount();
  params.polys = tile.polygons.data();
  params.polyAreas = areas.data();
  params.polyFlags = flags.data();
  params.polyCount = tile.polygonCount();
  params.nvp = NavTileData::kMaxPolygonVertices;
  params.detailMeshes = tile.detailMeshes.data();
  params.detailVerts = tile.detailVertices.data();
  params.detailVertsCount = tile.detailVertexCount();
  params.detailTris = tile.detailTriangles.data();
  params.detailTriCount = tile.detailTriangleCount();
  // World units here, not the voxel counts that Recast takes.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  params.tileX = tile.column;
  params.tileY = tile.row;
  std::copy(&tile.bounds.min.x, &tile.bounds.min.x + 3, params.bmin);
  std::copy(&tile.bounds.max.x, &tile.bounds.max.x + 3, params.bmax);
  params.cs = s.cellSize;
  params.ch = s.cellHeight;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  TileBytes bytes;
  if (!dtCreateNavMeshData(&params, &data, &bytes.size))
    throw NavMeshError("navigation mesh: Detour refused a tile of " + std::to_string(tile.vertexCount()) +
                       " vertices and " + std::to_string(tile.polygonCount()) + " polygons");
  bytes.data.reset(data);
  return bytes;
}

// The bits needed to number the tiles: 1 tile needs 0, 4 need 2, 5 need 3.
int TileBits(int tiles) {
  int bits = 0;
  while ((1 << bits) < tiles) ++bits;
  return bits;
}

}  // namespace

std::unique_ptr<NavMesh> NavMesh::Build(std::span<const NavBox> boxes, const NavMeshSettings& settings) {
  std::optional<NavMeshData> data = BuildNavMeshData(boxes, settings);
  return data ? FromData(*data) : nullptr;
}

std::unique_ptr<NavMesh> NavMesh::FromData(const NavMeshData& data) {
  // Owned from the start, so a throw below frees whatever has been made so far.
  std::unique_ptr<NavMesh> mesh(new NavMesh());
  mesh->bounds_ = data.walkable;
  mesh->mesh_ = dtAllocNavMesh();
  dtNavMeshParams params{};
  std::copy(&data.origin.x, &data.origin.x + 3, params.orig);
  params.tileWidth = params.tileHeight = data.tileSize;
  // One slot for each place in the grid, though data.tiles leaves out places with nothing to walk
  // on.
  params.maxTiles = data.columns * data.rows;
  // Tile and polygon share the 22 bits: 5 tiles take 3, which leaves 19, or 524288 polygons a
  // tile.
  params.maxPolys = 1 << (kReferenceBits - TileBits(params.maxTiles));
  if (!mesh->mesh_ || dtStatusFailed(mesh->mesh_->init(&params)))
    throw NavMeshError("navigation mesh: Detour could not make a mesh of " + std::to_string(params.maxTiles) +
                       " tiles");
  for (const NavTileData& tile : data.tiles) {
    // A polygon's index must fit the bits left for it, or it would run into the tile's bits of the
    // reference.
    if (tile.polygonCount() >= params.maxPolys)
      throw NavMeshError("navigation mesh: Detour could not take a tile of " + std::to_string(tile.polygonCount()) +
                         " polygons");
    TileBytes bytes = ToDetourTile(tile, data.settings);
    // The flag makes the mesh free the bytes, but only once it has accepted them; after a failure
    // they still belong to `bytes`.
    if (dtStatusFailed(mesh->mesh_->addTile(bytes.data.get(), bytes.size, DT_TILE_FREE_DATA, 0, nullptr)))
      throw NavMeshError("navigation mesh: Detour could not take the tile at column " + std::to_string(tile.column) +
                         ", row " + std::to_string(tile.row));
    bytes.data.release();  // the mesh owns it now
  }
  mesh->query_ = dtAllocNavMeshQuery();
  if (!mesh->query_ || dtStatusFailed(mesh->query_->init(mesh->mesh_, kQueryNodes)))
    throw NavMeshError("navigation mesh: Detour could not make a query");
  // Must follow the last addTile, which is what links polygons across tile borders.
  mesh->FindIslands();
  return mesh;
}

NavMesh::~NavMesh() {
  // The query points into the mesh, so it goes first. Either may be null after a failed FromData,
  // which both calls accept.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

std::optional<NavPoint> NavMesh::FindNearest(Vec3 p, Vec3 halfExtents) const {
  NavPoint found;
  float nearest[3];
  // Detour reports success even when it finds nothing, and then leaves the polygon 0.
  if (dtStatusFailed(query_->findNearestPoly(&p.x, &halfExtents.x, &filter_, &found.poly, nearest)) || !found.poly)
    return std::nullopt;
  found.position = Vec3(nearest[0], nearest[1], nearest[2]);
  // Detour clamps the search box to the mesh's bounds, so it can answer from outside the box.
  if (glm::any(glm::greaterThan(glm::abs(found.position - p), halfExtents + Vec3(kReachTolerance))))
    return std::nullopt;
  return found;
}

std::optional<NavPoint> NavMesh::FindNearestAnywhere(Vec3 p) const {
  // Reaches past the far side of the bounds from wherever `p` is: on an axis with bounds 0 to 10
  // and p at 20, 15 + 5 + 1 = 21 reaches down to -1.
  Vec3 reach = glm::abs(p - bounds_.center()) + bounds_.size() * 0.5f + Vec3(1.f);
  return FindNearest(p, reach);
}

std::optional<NavPoint> NavMesh::NearestReachable(dtPolyRef from, Vec3 target) const {
  // The small box keeps the usual search cheap; the whole mesh is searched only when it finds
  // nothing.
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

// `poly` must be a reference from this mesh, as nothing here checks it.
int NavMesh::IndexOf(dtPolyRef poly) const {
  unsigned int salt, tile, index;
  mesh_->decodePolyId(poly, salt, tile, index);
  return firstPolygonOfTile_[tile] + static_cast<int>(index);
}

// Floods the polygon links: Detour finds no path between islands, only the way toward one.
void NavMesh::FindIslands() {
  // Running totals: tiles of 5, 0 and 3 polygons give 0, 5, 5, 8, so polygon 2 of tile 2 has place
  // 7.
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
      // Polygons are labelled when pushed, not when popped, so none enters the stack twice and the
      // flood ends.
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

// Measures every polygon of the island, since Detour's own nearest search knows nothing of
// islands. Empty when none of them gives a point.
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
      // On a tie the polygon met first stays, so the answer does not vary between calls.
      if (distance < bestDistance) {
        bestDistance = distance;
        best = candidate;
      }
    }
  }
  return best;
}

}  // namespace engine
