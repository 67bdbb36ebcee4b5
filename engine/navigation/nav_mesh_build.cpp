// Building the navigation mesh's data: Recast voxelises the boxes tile by tile and turns what
// is walkable into polygons (NavMesh::FromData then joins the tiles into one Detour mesh).
#include <DetourNavMesh.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/navigation/nav_mesh_data.hpp"

namespace engine {

namespace {

template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// A tile is this many cells square (32 m at 0.2 m cells): a small level is one tile, a large
// one a few.
constexpr int kTileCells = 160;
// A level larger than this many cells across is far beyond what the game's scenes hold.
constexpr int kMaxGridCells = 4096;
// Regions smaller than this many cells are dropped; below the merge size they join a neighbour.
constexpr int kMinRegionCells = 4 * 4;
constexpr int kMergeRegionCells = 20 * 20;
// In cells. Recast's usual 1.3 lets the simplified outline cut a quarter metre into the margin
// kept round obstacles.
constexpr float kContourMaxError = 0.6f;
constexpr float kMaxEdgeLength = 12.f;
static_assert(NavTileData::kMaxPolygonVertices == DT_VERTS_PER_POLYGON);

// Each face of the unit cube as four corner indices (see NavBox::Corners), wound so that
// Recast's triangle normal, cross(b - a, c - a), points out of the box.
constexpr int kFaces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {1, 3, 7, 5}, {0, 4, 6, 2}, {4, 5, 7, 6}, {0, 2, 3, 1}};

// Voxel counts of the agent's sizes, as Recast wants them.
struct VoxelAgent {
  int height, climb, radius;
};

VoxelAgent ToVoxels(const NavMeshSettings& s) {
  return {static_cast<int>(std::ceil(s.agentHeight / s.cellHeight)),
          static_cast<int>(std::floor(s.agentClimb / s.cellHeight)),
          static_cast<int>(std::ceil(s.agentRadius / s.cellSize))};
}

void Require(bool ok, const char* step) {
  if (!ok) throw NavMeshError(std::string("navigation mesh: Recast failed to ") + step);
}

// ---- the boxes as Recast input

struct Triangles {
  std::vector<float> verts;
  std::vector<int> indices;
  int count() const { return static_cast<int>(indices.size() / 3); }
  int vertexCount() const { return static_cast<int>(verts.size() / 3); }
};

void AppendBox(const NavBox& box, Triangles& out) {
  int base = out.vertexCount();
  for (Vec3 c : box.Corners()) out.verts.insert(out.verts.end(), {c.x, c.y, c.z});
  // A mirroring transform turns every face inside out.
  bool mirrored = glm::determinant(glm::mat3(box.unitToWorld)) < 0.f;
  for (const auto& face : kFaces) {
    for (int t = 0; t < 2; ++t) {
      int b = face[1 + t], c = face[2 + t];
      if (mirrored) std::swap(b, c);
      out.indices.insert(out.indices.end(), {base + face[0], base + b, base + c});
    }
  }
}

// A box whose local X and Z axes are level: its top and bottom are flat and its footprint is a
// parallelogram, so it fills whole columns of the heightfield (much faster than clipping its
// two big faces against every cell).
struct UprightFootprint {
  Vec2 origin;       // corner 0, in x and z
  glm::mat2 toUnit;  // offset in x, z from origin -> position in the unit square
  Vec2 lo, hi;       // bounds in x, z
  float bottom, top;
};

std::optional<UprightFootprint> UprightFootprintOf(const NavBox& box) {
  constexpr float kLevel = 1e-5f;
  const Mat4& m = box.unitToWorld;
  if (std::abs(m[0].y) > kLevel || std::abs(m[2].y) > kLevel) return std::nullopt;
  glm::mat2 axes(Vec2(m[0].x, m[0].z), Vec2(m[2].x, m[2].z));
  if (std::abs(glm::determinant(axes)) < kLevel) return std::nullopt;  // a wall with no thickness
  std::array<Vec3, 8> corners = box.Corners();
  UprightFootprint f{Vec2(corners[0].x, corners[0].z),
                     glm::inverse(axes),
                     Vec2(INFINITY),
                     Vec2(-INFINITY),
                     std::min(corners[0].y, corners[2].y),
                     std::max(corners[0].y, corners[2].y)};
  for (Vec3 c : corners) f.lo = glm::min(f.lo, Vec2(c.x, c.z)), f.hi = glm::max(f.hi, Vec2(c.x, c.z));
  return f;
}

// Adds the solid spans of an upright box to every cell whose centre lies in its footprint.
void FillUpright(rcContext& ctx, const UprightFootprint& f, unsigned char area, int climb, rcHeightfield& hf) {
  const float* bmin = hf.bmin;
  float lowest = (f.bottom - bmin[1]) / hf.ch, highest = (f.top - bmin[1]) / hf.ch;
  if (highest < 0.f || lowest > float(RC_SPAN_MAX_HEIGHT)) return;
  // Rounded as Recast rounds triangles: down at the bottom, up at the top.
  int smin = std::clamp(static_cast<int>(std::floor(lowest)), 0, RC_SPAN_MAX_HEIGHT);
  int smax = std::clamp(static_cast<int>(std::ceil(highest)), smin + 1, RC_SPAN_MAX_HEIGHT);
  int x0 = std::max(static_cast<int>(std::floor((f.lo.x - bmin[0]) / hf.cs)), 0);
  int x1 = std::min(static_cast<int>(std::ceil((f.hi.x - bmin[0]) / hf.cs)), hf.width - 1);
  int z0 = std::max(static_cast<int>(std::floor((f.lo.y - bmin[2]) / hf.cs)), 0);
  int z1 = std::min(static_cast<int>(std::ceil((f.hi.y - bmin[2]) / hf.cs)), hf.height - 1);
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      Vec2 centre(bmin[0] + (float(x) + 0.5f) * hf.cs, bmin[2] + (float(z) + 0.5f) * hf.cs);
      Vec2 unit = f.toUnit * (centre - f.origin);
      if (unit.x < 0.f || unit.x > 1.f || unit.y < 0.f || unit.y > 1.f) continue;
      rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax), area, climb);
    }
  }
}

// Puts the boxes of one kind into the heightfield: upright ones as columns, others as triangles
// (whose upward faces, up to the slope limit, are walkable when the boxes are floors).
bool Voxelise(rcContext& ctx, std::span<const NavBox> boxes, Collider::NavArea area, const NavMeshSettings& s,
              int climb, rcHeightfield& hf) {
  const bool floors = area == Collider::NavArea::Walkable;
  Triangles tilted;
  for (const NavBox& box : boxes) {
    if (box.area != area) continue;
    if (auto footprint = UprightFootprintOf(box))
      FillUpright(ctx, *footprint, floors ? RC_WALKABLE_AREA : RC_NULL_AREA, climb, hf);
    else
      AppendBox(box, tilted);
  }
  std::vector<unsigned char> areas(tilted.count(), RC_NULL_AREA);
  if (floors)
    rcMarkWalkableTriangles(&ctx, s.maxSlope, tilted.verts.data(), tilted.vertexCount(), tilted.indices.data(),
                            tilted.count(), areas.data());
  return rcRasterizeTriangles(&ctx, tilted.verts.data(), tilted.vertexCount(), tilted.indices.data(), areas.data(),
                              tilted.count(), hf, climb);
}

// The convex hull of the points, counter-clockwise (monotone chain).
std::vector<Vec2> ConvexHull(std::vector<Vec2> points) {
  std::sort(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto turn = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  std::vector<Vec2> hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.f) --k;
    hull[k++] = points[i];
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.f) --k;
    hull[k++] = points[i];
  }
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

// Clears the walkable cells under and on an obstacle, so that erosion then keeps agents an
// agent radius away from it. Voxelising alone would leave obstacles lower than the climb
// height walkable.
void CarveObstacle(rcContext& ctx, const NavBox& box, float climb, rcCompactHeightfield& chf) {
  std::vector<Vec2> footprint;
  float bottom = INFINITY, top = -INFINITY;
  for (Vec3 c : box.Corners()) {
    footprint.push_back({c.x, c.z});
    bottom = std::min(bottom, c.y);
    top = std::max(top, c.y);
  }
  std::vector<float> verts;
  for (Vec2 p : ConvexHull(std::move(footprint))) verts.insert(verts.end(), {p.x, 0.f, p.y});
  if (verts.size() < 9) return;  // a footprint with no area: its voxelised faces suffice
  rcMarkConvexPolyArea(&ctx, verts.data(), static_cast<int>(verts.size() / 3), bottom - climb, top + climb,
                       RC_NULL_AREA, chf);
}

// ---- the grid of tiles

struct TileGrid {
  Bounds walkable;  // of the walkable boxes
  Vec3 origin;      // x, z: the walkable area's corner; y: the bottom of the voxel grid
  float top;
  float tileSize;
  int columns, rows;
  int border;  // cells round each tile that erosion and regions look into, so that tiles meet
};

// Recast rounds a surface's height up to its voxel grid. Putting the largest floor's top
// halfway between two grid lines makes that rounding exactly half a cell there, which
// FinishHeights then takes off again, so agents stand on that floor rather than above it.
float AlignedGridBottom(std::span<const NavBox> boxes, float lowest, float cellHeight) {
  auto footprintArea = [](const NavBox& box) {
    Vec3 lo(INFINITY), hi(-INFINITY);
    for (Vec3 c : box.Corners()) lo = glm::min(lo, c), hi = glm::max(hi, c);
    return (hi.x - lo.x) * (hi.z - lo.z);
  };
  const NavBox* largest = nullptr;
  for (const NavBox& box : boxes)
    if (box.area == Collider::NavArea::Walkable && (!largest || footprintArea(box) > footprintArea(*largest)))
      largest = &box;
  float top = -INFINITY;
  for (Vec3 c : largest->Corners()) top = std::max(top, c.y);
  float cells = std::ceil((top - lowest) / cellHeight) + 1.f;
  return top - (cells - 0.5f) * cellHeight;
}

// Tiles over the walkable boxes, up to an agent's height above the highest of them so that
// obstacles hanging over the floors still take clearance away.
TileGrid GridOver(std::span<const NavBox> boxes, const NavMeshSettings& s) {
  Bounds walkable{Vec3(INFINITY), Vec3(-INFINITY)};
  for (const NavBox& box : boxes) {
    if (box.area != Collider::NavArea::Walkable) continue;
    for (Vec3 c : box.Corners()) walkable.min = glm::min(walkable.min, c), walkable.max = glm::max(walkable.max, c);
  }
  Vec3 size = walkable.size();
  int cellsX = static_cast<int>(std::ceil(size.x / s.cellSize)),
      cellsZ = static_cast<int>(std::ceil(size.z / s.cellSize));
  if (cellsX > kMaxGridCells || cellsZ > kMaxGridCells)
    throw NavMeshError("navigation mesh: the walkable area (" + std::to_string(static_cast<int>(size.x)) + " x " +
                       std::to_string(static_cast<int>(size.z)) + ") is too large for cells of " +
                       std::to_string(s.cellSize));
  TileGrid grid;
  grid.walkable = walkable;
  grid.origin = Vec3(walkable.min.x, AlignedGridBottom(boxes, walkable.min.y, s.cellHeight), walkable.min.z);
  grid.top = walkable.max.y + s.agentHeight;
  grid.tileSize = kTileCells * s.cellSize;
  grid.columns = std::max(1, (cellsX + kTileCells - 1) / kTileCells);
  grid.rows = std::max(1, (cellsZ + kTileCells - 1) / kTileCells);
  grid.border = ToVoxels(s).radius + 3;
  return grid;
}

// ---- one tile

// Takes off the height bias Recast leaves: polygon corners sit half a cell above an aligned
// floor (see AlignedGridBottom), detail vertices one more cell above that.
void FinishHeights(rcPolyMesh& polys, rcPolyMeshDetail& detail, float cellHeight) {
  polys.bmin[1] -= 0.5f * cellHeight;
  polys.bmax[1] -= 0.5f * cellHeight;
  for (int i = 0; i < detail.nverts; ++i) detail.verts[i * 3 + 1] -= 1.5f * cellHeight;
}

NavTileData ToTileData(rcPolyMesh& polys, rcPolyMeshDetail& detail, const NavMeshSettings& s, int column, int row) {
  FinishHeights(polys, detail, s.cellHeight);
  NavTileData tile;
  tile.column = column;
  tile.row = row;
  tile.bounds = {Vec3(polys.bmin[0], polys.bmin[1], polys.bmin[2]), Vec3(polys.bmax[0], polys.bmax[1], polys.bmax[2])};
  tile.vertices.assign(polys.verts, polys.verts + polys.nverts * 3);
  tile.polygons.assign(polys.polys, polys.polys + polys.npolys * 2 * polys.nvp);
  tile.detailMeshes.assign(detail.meshes, detail.meshes + detail.nmeshes * 4);
  tile.detailVertices.assign(detail.verts, detail.verts + detail.nverts * 3);
  tile.detailTriangles.assign(detail.tris, detail.tris + detail.ntris * 4);
  return tile;
}

// Voxelises the boxes over one tile and its border and turns the walkable surface into
// polygons; nothing when nothing there is walkable.
std::optional<NavTileData> BuildTile(std::span<const NavBox> boxes, const NavMeshSettings& s, const TileGrid& grid,
                                     int column, int row) {
  rcContext ctx(false);
  const VoxelAgent agent = ToVoxels(s);
  const int side = kTileCells + 2 * grid.border;
  const float reach = grid.border * s.cellSize;
  float bmin[3] = {grid.origin.x + column * grid.tileSize - reach, grid.origin.y,
                   grid.origin.z + row * grid.tileSize - reach};
  float bmax[3] = {bmin[0] + side * s.cellSize, grid.top, bmin[2] + side * s.cellSize};

  HeightfieldPtr solid(rcAllocHeightfield());
  Require(solid && rcCreateHeightfield(&ctx, *solid, side, side, bmin, bmax, s.cellSize, s.cellHeight),
          "allocate the heightfield");
  Require(Voxelise(ctx, boxes, Collider::NavArea::Walkable, s, agent.climb, *solid), "voxelise the floors");
  Require(Voxelise(ctx, boxes, Collider::NavArea::Obstacle, s, agent.climb, *solid), "voxelise the obstacles");
  rcFilterLowHangingWalkableObstacles(&ctx, agent.climb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, agent.height, *solid);

  CompactPtr compact(rcAllocCompactHeightfield());
  Require(compact && rcBuildCompactHeightfield(&ctx, agent.height, agent.climb, *solid, *compact),
          "build the compact heightfield");
  solid.reset();
  for (const NavBox& box : boxes)
    if (box.area == Collider::NavArea::Obstacle) CarveObstacle(ctx, box, s.agentClimb, *compact);
  Require(rcErodeWalkableArea(&ctx, agent.radius, *compact), "erode the walkable area");
  // Monotone partitioning: several times quicker than watershed regions; its long thin
  // polygons walk just as well.
  Require(rcBuildRegionsMonotone(&ctx, *compact, grid.border, kMinRegionCells, kMergeRegionCells), "build regions");

  ContoursPtr contours(rcAllocContourSet());
  Require(contours && rcBuildContours(&ctx, *compact, kContourMaxError, static_cast<int>(kMaxEdgeLength / s.cellSize),
                                      *contours, RC_CONTOUR_TESS_WALL_EDGES),
          "build contours");
  PolyMeshPtr polys(rcAllocPolyMesh());
  Require(polys && rcBuildPolyMesh(&ctx, *contours, DT_VERTS_PER_POLYGON, *polys), "build polygons");
  if (polys->npolys == 0) return std::nullopt;
  // Box tops are flat: one height sample per long edge is plenty. (This Recast crashes when
  // asked for none.)
  DetailPtr detail(rcAllocPolyMeshDetail());
  Require(detail && rcBuildPolyMeshDetail(&ctx, *polys, *compact, kMaxEdgeLength, s.cellHeight, *detail),
          "build the detail mesh");
  return ToTileData(*polys, *detail, s, column, row);
}

}  // namespace

std::optional<NavMeshData> BuildNavMeshData(std::span<const NavBox> boxes, const NavMeshSettings& settings) {
  bool anyFloor =
      std::any_of(boxes.begin(), boxes.end(), [](const NavBox& b) { return b.area == Collider::NavArea::Walkable; });
  if (!anyFloor) return std::nullopt;
  const TileGrid grid = GridOver(boxes, settings);
  NavMeshData data{settings, grid.origin, grid.tileSize, grid.columns, grid.rows, grid.walkable, {}};
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column)
      if (std::optional<NavTileData> tile = BuildTile(boxes, settings, grid, column, row))
        data.tiles.push_back(std::move(*tile));
  if (data.tiles.empty()) return std::nullopt;
  return data;
}

}  // namespace engine
