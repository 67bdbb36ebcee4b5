/*
 * Stores a built navigation mesh as bytes and reads it back, refusing damaged or inconsistent data
 * before it is used. A bake is a header (magic, format version, scene key, checksum) followed by
 * settings, grid and tiles; Writer and Reader handle the little-endian values, and each Write
 * function must match its reader field for field. BakeNavMesh builds, encodes and seals;
 * ReadNavBake loads a file and passes it to DecodeNavBake. Bad content is reported as
 * NavBakeError, and a missing file or mesh as nullopt.
 */
#include "engine/navigation/nav_bake.hpp"

#include <DetourNavMesh.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <string>
#include <system_error>

namespace engine {

namespace {

constexpr std::string_view kMagic = "HNAV";
constexpr uint32_t kFormatVersion = 1;
// Part of every key: bump it when the build starts making other data of the same boxes, so
// that the bakes made before stop matching their scenes.
constexpr uint32_t kBuildVersion = 1;
// Detour's 32-bit polygon references leave room for at most this many tiles (see
// NavMesh::FromData).
constexpr uint64_t kMaxTiles = 1024;
// A polygon takes 2 * kSlots values: first its vertex slots, then, in the same order, the
// neighbour across each edge.
constexpr int kSlots = NavTileData::kMaxPolygonVertices;
// Detour keeps a polygon's own detail vertices and triangles in bytes, and its tile's detail
// vertices in 16 bits.
constexpr uint32_t kMaxPerPolygon = 255;
constexpr uint64_t kMaxDetailVertices = 0xffff;
// A detail triangle's last byte flags each of its edges that lies on its polygon's outline.
// Detour finds the nearest point of a polygon along those edges and has none to start from
// when a polygon has no such edge.
constexpr uint8_t kAnyBoundaryEdge =
    DT_DETAIL_EDGE_BOUNDARY | DT_DETAIL_EDGE_BOUNDARY << 2 | DT_DETAIL_EDGE_BOUNDARY << 4;
// Detour turns positions into cells and tiles with plain integer casts: these limits keep every
// such cast in range.
constexpr float kMinCell = 1e-3f, kMaxCell = 10.f;
constexpr float kMaxCoordinate = 1e5f;
constexpr float kMaxTileCells = 0xffff;

// The checksum follows the magic (4 bytes), the version (4) and the key (8): 4 + 4 + 8 = 16.
constexpr size_t kChecksumOffset = 16;

uint64_t Fnv1a(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  // The cast to uint8_t keeps bytes above 0x7f from being sign-extended where char is signed;
  // without it the hash would differ between platforms.
  for (char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
  return hash;
}

// Of every byte after the header.
uint64_t Checksum(std::string_view file) { return Fnv1a(file.substr(kNavBakeHeaderBytes)); }

// ---- writing

class Writer {
 public:
  void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) { Little(v, 2); }
  void U32(uint32_t v) { Little(v, 4); }
  void U64(uint64_t v) { Little(v, 8); }
  // Writes the exact bits, so a float survives the round trip unchanged.
  void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
  void V3(Vec3 v) { F32(v.x), F32(v.y), F32(v.z); }
  void Raw(std::string_view s) { bytes_.append(s); }
  template <class T, class Put>
  void List(const std::vector<T>& values, int perItem, Put put) {
    // Counts items, not values: 12 values at 3 per item are written as 4. The size must be a
    // multiple of perItem, since the division rounds down while the loop writes every value.
    U32(static_cast<uint32_t>(values.size() / perItem));
    for (T v : values) (this->*put)(v);
  }
  std::string& bytes() { return bytes_; }

 private:
  // Lowest byte first, whatever the machine's own order: 0x1234 as two bytes is 34 12.
  void Little(uint64_t v, int count) {
    for (int i = 0; i < count; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::string bytes_;
};

void WriteSettings(Writer& w, const NavMeshSettings& s) {
  // ReadSettings reads the six in this same order, and NavBakeKey hashes them through here, so a
  // change of order alters both the format and the keys.
  for (float v : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentClimb, s.maxSlope}) w.F32(v);
}

void WriteTile(Writer& w, const NavTileData& tile) {
  w.U32(static_cast<uint32_t>(tile.column));
  w.U32(static_cast<uint32_t>(tile.row));
  w.V3(tile.bounds.min);
  w.V3(tile.bounds.max);
  w.List(tile.vertices, 3, &Writer::U16);
  w.List(tile.polygons, 2 * kSlots, &Writer::U16);
  for (uint32_t v : tile.detailMeshes) w.U32(v);  // one per polygon
  w.List(tile.detailVertices, 3, &Writer::F32);
  w.List(tile.detailTriangles, 4, &Writer::U8);
}

// ---- reading

std::string Where(int tile, int polygon = -1) {
  return "tile " + std::to_string(tile) + (polygon >= 0 ? ", polygon " + std::to_string(polygon) : "") + ": ";
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  uint8_t U8() { return static_cast<uint8_t>(Take(1)[0]); }
  uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
  uint64_t U64() { return Little(8); }
  // A number within ±kMaxCoordinate.
  float F32(const char* what) {
    float v = std::bit_cast<float>(U32());
    // The negated test refuses NaN and infinity along with large values.
    if (!(std::abs(v) <= kMaxCoordinate)) throw NavBakeError(std::string(what) + " is out of range");
    return v;
  }
  Vec3 V3(const char* what) {
    // x and y are read in their own declarations to keep the reads in file order.
    float x = F32(what), y = F32(what);
    return {x, y, F32(what)};
  }
  // `count` items of `perItem` values each, read by `get`; the count is checked against the
  // bytes left before anything is allocated.
  template <class T, class Get>
  std::vector<T> Items(uint64_t count, int perItem, Get get) {
    // A damaged count thus ends in an error, not in a huge allocation. The product is computed in
    // 64 bits, where a 32-bit count cannot overflow it.
    if (count * perItem * sizeof(T) > left()) throw CutShort();
    std::vector<T> values(count * perItem);
    for (T& v : values) v = get(*this);
    return values;
  }
  size_t left() const { return bytes_.size() - at_; }

 private:
  NavBakeError CutShort() const { return NavBakeError("cut short after " + std::to_string(bytes_.size()) + " bytes"); }
  std::string_view Take(size_t n) {
    // Every read comes through here, so this one test keeps them all inside the buffer. It
    // compares with what is left, as at_ + n could wrap.
    if (n > left()) throw CutShort();
    std::string_view taken = bytes_.substr(at_, n);
    at_ += n;
    return taken;
  }
  uint64_t Little(int count) {
    std::string_view b = Take(count);
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) v |= uint64_t{static_cast<uint8_t>(b[i])} << (8 * i);
    return v;
  }

  std::string_view bytes_;
  size_t at_ = 0;
};

void Require(bool ok, const std::string& what) {
  if (!ok) throw NavBakeError(what);
}

NavMeshSettings ReadSettings(Reader& r) {
  NavMeshSettings s;
  for (float* v : {&s.cellSize, &s.cellHeight, &s.agentRadius, &s.agentHeight, &s.agentClimb, &s.maxSlope})
    *v = r.F32("a setting");
  // Zero is ruled out here, which ReadTile relies on when it divides by cellSize.
  Require(s.cellSize >= kMinCell && s.cellSize <= kMaxCell && s.cellHeight >= kMinCell && s.cellHeight <= kMaxCell,
          "a cell size out of range");
  Require(s.agentHeight > 0.f && s.agentRadius >= 0.f && s.agentClimb >= 0.f, "an agent size is not positive");
  return s;
}

Bounds ReadBounds(Reader& r, const std::string& what) {
  // Braces evaluate from left to right, so the minimum, which is written first, is also read
  // first.
  Bounds b{r.V3("a bound"), r.V3("a bound")};
  Require(glm::all(glm::lessThanEqual(b.min, b.max)), what + "bounds end before they begin");
  return b;
}

// Throws the error of polygon `polygon` of tile `tile`. The checks of every polygon call it
// only on failure, so that a good file's read builds no message.
[[noreturn]] void PolygonFails(int tile, int polygon, const std::string& what) {
  throw NavBakeError(Where(tile, polygon) + what);
}

// The polygon's vertex count; checks its slots.
int CheckPolygon(const uint16_t* slots, int vertexCount, int polygonCount, int tile, int polygon) {
  // The first kNoIndex ends the polygon: slots 4, 7, 9, kNoIndex give a count of 3.
  int count = 0;
  while (count < kSlots && slots[count] != NavTileData::kNoIndex) ++count;
  if (count < 3) PolygonFails(tile, polygon, "fewer than three vertices");
  for (int j = 0; j < kSlots; ++j) {
    const uint16_t vertex = slots[j], neighbour = slots[kSlots + j];
    // Past the last vertex both halves must be empty, so an index after a gap is refused.
    if (j >= count) {
      if (vertex != NavTileData::kNoIndex || neighbour != NavTileData::kNoIndex)
        PolygonFails(tile, polygon, "a slot after its last");
      continue;
    }
    if (vertex >= vertexCount)
      PolygonFails(tile, polygon,
                   "vertex " + std::to_string(vertex) + " is past the tile's " + std::to_string(vertexCount));
    // A border edge has the flag kBorderEdge, a side of 0 to 3 or 0xf in its low four bits, and no
    // other bit. Setting the low four bits on both sides of the comparison leaves just the other
    // bits to compare.
    const uint16_t side = neighbour & 0xf;
    const bool border = (neighbour & NavTileData::kBorderEdge) &&
                        (neighbour | 0xf) == (NavTileData::kBorderEdge | 0xf) && (side <= 3 || side == 0xf);
    if (neighbour != NavTileData::kNoIndex && !border && neighbour >= polygonCount)
      PolygonFails(
          tile, polygon,
          "neighbour " + std::to_string(neighbour) + " is no polygon of the tile's " + std::to_string(polygonCount));
  }
  return count;
}

// Checks that every polygon's detail mesh lies within the tile's detail vertices and
// triangles, and its triangles within its own vertices.
void CheckDetail(const NavTileData& tile, const std::vector<int>& vertexCounts, int index) {
  // Held in 64 bits, as are the values below, so the sums cannot wrap: in 32 bits 0xffffffff + 4
  // would be 3 and pass the range test.
  const uint64_t detailVertices = tile.detailVertexCount(), triangles = tile.detailTriangleCount();
  uint64_t ownVertices = 0;
  for (int p = 0; p < tile.polygonCount(); ++p) {
    const uint32_t* m = &tile.detailMeshes[p * 4];
    const uint64_t firstVertex = m[0], vertexCount = m[1], firstTriangle = m[2], triangleCount = m[3];
    // A polygon's detail vertices include its outline's, so 4 outline vertices and a count of 6
    // leave 2 of its own. The first test must come first: it keeps the unsigned subtraction in the
    // second from going below zero.
    if (vertexCount < static_cast<uint64_t>(vertexCounts[p]) || vertexCount - vertexCounts[p] > kMaxPerPolygon ||
        firstVertex + vertexCount > detailVertices)
      PolygonFails(index, p, "its detail vertices are out of range");
    if (triangleCount < 1 || triangleCount > kMaxPerPolygon || firstTriangle + triangleCount > triangles)
      PolygonFails(index, p, "its detail triangles are out of range");
    bool outlined = false;
    for (uint64_t t = firstTriangle; t < firstTriangle + triangleCount; ++t) {
      for (int k = 0; k < 3; ++k)
        if (tile.detailTriangles[t * 4 + k] >= vertexCount)
          PolygonFails(index, p, "a detail triangle has a vertex it lacks");
      outlined = outlined || (tile.detailTriangles[t * 4 + 3] & kAnyBoundaryEdge);
    }
    if (!outlined) PolygonFails(index, p, "none of its detail triangles has an edge on its outline");
    // Adds up only the vertices beyond the outline, the ones the tile-wide limit below applies to.
    ownVertices += vertexCount - vertexCounts[p];
  }
  Require(ownVertices <= kMaxDetailVertices, Where(index) + "too many detail vertices");
}

NavTileData ReadTile(Reader& r, int index, const NavMeshData& mesh) {
  NavTileData tile;
  // A value past int's range turns negative here and is refused by the test for 0 or more below.
  tile.column = static_cast<int>(r.U32());
  tile.row = static_cast<int>(r.U32());
  Require(tile.column >= 0 && tile.column < mesh.columns && tile.row >= 0 && tile.row < mesh.rows,
          Where(index) + "outside the grid");
  if (!mesh.tiles.empty()) {
    const NavTileData& before = mesh.tiles.back();
    // Strictly increasing order also rules out duplicates: a second tile at row 1, column 2 right
    // after the first is refused.
    Require(tile.row > before.row || (tile.row == before.row && tile.column > before.column),
            Where(index) + "out of row order");
  }
  tile.bounds = ReadBounds(r, Where(index));
  const Vec3 cells = tile.bounds.size() / mesh.settings.cellSize;
  // Limits each side by its number of cells: with cells of 0.25 a tile may span at most 65535 *
  // 0.25 = 16383.75 units.
  Require(glm::all(glm::lessThanEqual(cells, Vec3(kMaxTileCells))), Where(index) + "too large for its cells");
  const uint32_t vertexCount = r.U32();
  // kNoIndex marks an empty slot, so the count stays below it and no real vertex can have that
  // index.
  Require(vertexCount >= 3 && vertexCount < NavTileData::kNoIndex, Where(index) + "a vertex count out of range");
  tile.vertices = r.Items<uint16_t>(vertexCount, 3, [](Reader& in) { return in.U16(); });
  const uint32_t polygonCount = r.U32();
  // The count may equal kNoIndex, because the highest index is then one less.
  Require(polygonCount >= 1 && polygonCount <= NavTileData::kNoIndex, Where(index) + "a polygon count out of range");
  tile.polygons = r.Items<uint16_t>(polygonCount, 2 * kSlots, [](Reader& in) { return in.U16(); });
  // The outline counts are kept for CheckDetail, which needs them to tell a polygon's own detail
  // vertices from those of its outline.
  std::vector<int> polygonVertices(polygonCount);
  for (uint32_t p = 0; p < polygonCount; ++p)
    polygonVertices[p] = CheckPolygon(&tile.polygons[p * 2 * kSlots], static_cast<int>(vertexCount),
                                      static_cast<int>(polygonCount), index, static_cast<int>(p));
  // Has no count of its own in the file: there is one entry of four values per polygon.
  tile.detailMeshes = r.Items<uint32_t>(polygonCount, 4, [](Reader& in) { return in.U32(); });
  tile.detailVertices = r.Items<float>(r.U32(), 3, [](Reader& in) { return in.F32("a detail vertex"); });
  tile.detailTriangles = r.Items<uint8_t>(r.U32(), 4, [](Reader& in) { return in.U8(); });
  CheckDetail(tile, polygonVertices, index);
  return tile;
}

}  // namespace

std::filesystem::path NavBakeFileFor(const std::filesystem::path& sceneFile) {
  // Replaces the extension and keeps the folder: "levels/a.json" gives "levels/a.nav". Scene files
  // that differ only in extension would share one bake.
  return std::filesystem::path(sceneFile).replace_extension(".nav");
}

// Hashes the inputs of a build, not its result, so a scene can be matched to its bake without
// building the mesh. Box order counts, and floats are hashed by their bits, so 0 and -0 are
// different inputs.
uint64_t NavBakeKey(std::span<const NavBox> boxes, const NavMeshSettings& settings) {
  Writer w;
  w.U32(kBuildVersion);
  WriteSettings(w, settings);
  w.U32(static_cast<uint32_t>(boxes.size()));
  for (const NavBox& box : boxes) {
    for (int column = 0; column < 4; ++column)
      for (int row = 0; row < 4; ++row) w.F32(box.unitToWorld[column][row]);
    w.U8(static_cast<uint8_t>(box.area));
  }
  return Fnv1a(w.bytes());
}

std::string EncodeNavBake(uint64_t key, const NavMeshData& data) {
  Writer w;
  w.Raw(kMagic);
  w.U32(kFormatVersion);
  w.U64(key);
  w.U64(0);  // the checksum, once the rest is written
  WriteSettings(w, data.settings);
  w.V3(data.origin);
  w.F32(data.tileSize);
  w.U32(static_cast<uint32_t>(data.columns));
  w.U32(static_cast<uint32_t>(data.rows));
  w.V3(data.walkable.min);
  w.V3(data.walkable.max);
  w.U32(static_cast<uint32_t>(data.tiles.size()));
  for (const NavTileData& tile : data.tiles) WriteTile(w, tile);
  // Must stay the last step, because the checksum covers the tiles written above.
  SealNavBake(w.bytes());
  // bytes() returns a reference, so without the move the whole bake would be copied.
  return std::move(w.bytes());
}

// Needs the full header in place. The sum covers only what follows the header, so storing it there
// does not change it, and a sealed bake can be sealed again after an edit.
void SealNavBake(std::string& bytes) {
  const uint64_t checksum = Checksum(bytes);
  for (size_t i = 0; i < 8; ++i) bytes[kChecksumOffset + i] = static_cast<char>(checksum >> (8 * i));
}

NavBake DecodeNavBake(std::string_view bytes) {
  Require(bytes.size() >= kNavBakeHeaderBytes && bytes.starts_with(kMagic), "not a navigation mesh bake");
  Reader r(bytes);
  r.U32();  // the magic
  const uint32_t version = r.U32();
  // Tested before the checksum, so a bake of another format is reported as that and not as
  // damaged.
  Require(version == kFormatVersion,
          "made in bake format " + std::to_string(version) + ", not " + std::to_string(kFormatVersion));
  NavBake bake;
  bake.key = r.U64();
  // A matching sum shows that the bytes are as they were sealed, not that the values make sense,
  // so the checks below are still needed.
  Require(r.U64() == Checksum(bytes), "damaged: its checksum does not match its contents");

  NavMeshData& data = bake.data;
  data.settings = ReadSettings(r);
  data.origin = r.V3("the origin");
  data.tileSize = r.F32("the tile size");
  Require(data.tileSize >= data.settings.cellSize, "the tile size is smaller than a cell");
  const uint64_t columns = r.U32(), rows = r.U32();
  // Both factors are 64-bit, so the product of two 32-bit numbers cannot wrap. A 64 by 16 grid
  // makes 1024 and passes; 64 by 17 makes 1088 and does not.
  Require(columns >= 1 && rows >= 1 && columns * rows <= kMaxTiles, "a grid of tiles out of range");
  data.columns = static_cast<int>(columns);
  data.rows = static_cast<int>(rows);
  data.walkable = ReadBounds(r, "the walkable ");
  const uint64_t tileCount = r.U32();
  // There may be fewer tiles than grid places, since each tile carries its own column and row.
  Require(tileCount >= 1 && tileCount <= columns * rows, "a tile count out of range");
  // ReadTile looks at the settings, the grid size and the tiles read so far, so data must hold all
  // of these by now.
  for (uint64_t t = 0; t < tileCount; ++t) data.tiles.push_back(ReadTile(r, static_cast<int>(t), data));
  // Leftover bytes mean that the counts and the contents disagree.
  Require(r.left() == 0, std::to_string(r.left()) + " bytes after the last tile");
  return bake;
}

std::optional<NavBake> ReadNavBake(const std::filesystem::path& file) {
  std::error_code error;
  // The error_code form returns the failure instead of throwing, which lets a missing file be an
  // ordinary result.
  const uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return std::nullopt;  // no file (or no plain file) there
  // Checked before the buffer of that size is allocated.
  Require(size <= kMaxNavBakeBytes, std::to_string(size) + " bytes, more than a bake can hold");
  std::string bytes(size, '\0');
  std::ifstream in(file, std::ios::binary);
  // A file that shrank after its size was taken gives a short read and fails here.
  Require(
      in.read(bytes.data(), static_cast<std::streamsize>(size)) && in.gcount() == static_cast<std::streamsize>(size),
      "cannot be read");
  return DecodeNavBake(bytes);
}

std::optional<std::string> BakeNavMesh(std::span<const NavBox> boxes, const NavMeshSettings& settings) {
  std::optional<NavMeshData> data = BuildNavMeshData(boxes, settings);
  if (!data) return std::nullopt;
  // The key comes from the same boxes and settings as the mesh; any other input would tie the bake
  // to the wrong scene.
  return EncodeNavBake(NavBakeKey(boxes, settings), *data);
}

}  // namespace engine
