// Navigation mesh bakes: the file holds exactly the mesh the live build makes, the reader
// refuses every damaged or foreign file in one line, and a scene reads its bake only when it
// was made of the colliders the scene has now, building the mesh at load otherwise.
#include "engine/navigation/nav_bake.hpp"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/navigation/nav_mesh.hpp"
#include "navigation_fixture.hpp"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;
using Area = Collider::NavArea;

// 40 m long: two tiles, so that a bake holds the links between tiles too.
constexpr Vec3 kFloorSize{40.f, 1.f, 10.f};
// A two metre cube. Centred at y = 1 in Level, it stands on the floor's top face, which is at y =
// 0 (centre -0.5, half height 0.5).
constexpr Vec3 kObstacleSize{2.f, 2.f, 2.f};

// Tests pick boxes out by index, so the order matters: 0 is the floor, 1 the obstacle. Shifting
// obstacleX changes the obstacle's place and nothing else.
std::vector<NavBox> Level(float obstacleX = 0.f) {
  return {NavBox::Aligned(Vec3(0.f, -0.5f, 0.f), kFloorSize, Area::Walkable),
          NavBox::Aligned(Vec3(obstacleX, 1.f, 0.f), kObstacleSize, Area::Obstacle)};
}

std::string Bake(const std::vector<NavBox>& boxes, const NavMeshSettings& settings = {}) {
  std::optional<std::string> bytes = BakeNavMesh(boxes, settings);
  // EXPECT, because ASSERT cannot be used in a function that returns a value. A failed bake goes
  // on as an empty string, which the decoder then refuses.
  EXPECT_TRUE(bytes);
  return bytes.value_or("");
}

TEST(NavBakeTest, HoldsTheMeshTheLiveBuildMakesInTheSameBytesEveryTime) {
  const std::string bytes = Bake(Level());
  // A second bake from a freshly made level must match byte for byte, so nothing that varies
  // between runs of the builder may get into the file.
  EXPECT_EQ(Bake(Level()), bytes);
  const NavBake bake = DecodeNavBake(bytes);
  EXPECT_EQ(bake.key, NavBakeKey(Level(), {}));
  EXPECT_EQ(EncodeNavBake(bake.key, bake.data), bytes) << "decoding loses nothing";
  // Without a second tile there would be no seam to cross below. The refusal cases that touch
  // tiles[1] depend on this level having two as well.
  ASSERT_GE(bake.data.tiles.size(), 2u);

  auto baked = NavMesh::FromData(bake.data);
  auto built = NavMesh::Build(Level(), {});
  EXPECT_EQ(baked->polygonCount(), built->polygonCount());
  // Round the obstacle and across the seam between the tiles, to the same points.
  const Vec3 from(-15.f, 0.f, 0.f);
  // The targets are the far side of the obstacle, the obstacle's own middle, which cannot be stood
  // on and so has to be moved to a reachable point, and a spot half a metre from the floor's long
  // edge at z = 5.
  for (Vec3 to : {Vec3(15.f, 0.f, 0.f), Vec3(0.f, 0.f, 0.f), Vec3(0.f, 0.f, 4.5f)}) {
    auto bakedStart = baked->FindNearestAnywhere(from), builtStart = built->FindNearestAnywhere(from);
    ASSERT_TRUE(bakedStart && builtStart);
    // Each mesh is asked with the start polygon it found itself; only the resulting positions are
    // compared, never the polygon references.
    auto bakedEnd = baked->NearestReachable(bakedStart->poly, to);
    auto builtEnd = built->NearestReachable(builtStart->poly, to);
    ASSERT_TRUE(bakedEnd && builtEnd);
    // Compared exactly, with no tolerance: the baked mesh must hold the same numbers as the built
    // one, not merely close ones.
    EXPECT_EQ(bakedEnd->position, builtEnd->position) << to.x << ", " << to.z;
  }
}

TEST(NavBakeTest, KeyChangesWithWhatTheMeshIsMadeOf) {
  const uint64_t key = NavBakeKey(Level(), {});
  EXPECT_EQ(NavBakeKey(Level(), {}), key);
  std::vector<NavBox> asFloor = Level();
  // The box keeps its place and size, so only the area can account for a different key.
  asFloor[1].area = Area::Walkable;
  NavMeshSettings wider;
  wider.agentRadius = 0.5f;
  EXPECT_NE(NavBakeKey(Level(0.1f), {}), key) << "an obstacle moved";
  EXPECT_NE(NavBakeKey(asFloor, {}), key) << "an obstacle became a floor";
  EXPECT_NE(NavBakeKey(Level(), wider), key) << "another agent";
  EXPECT_NE(NavBakeKey(std::vector<NavBox>{Level()[0]}, {}), key) << "a box gone";
}

// Box 1 of Level is the obstacle. With no floor under it BakeNavMesh returns no bytes at all,
// rather than a bake of an empty mesh.
TEST(NavBakeTest, NothingToWalkOnIsNoBake) { EXPECT_FALSE(BakeNavMesh(std::vector<NavBox>{Level()[1]}, {})); }

// ---- refusals

// Where the layout puts tile 0's vertex count and the tile count (see nav_bake.hpp): the
// header, the settings, origin, tile size, grid and walkable bounds, then tile 0's place and
// bounds.
constexpr size_t kTileCountAt = kNavBakeHeaderBytes + 24 + 12 + 4 + 8 + 24;
// Skips the tile count (4 bytes), tile 0's column and row (8) and its bounds (24). The tile count
// lies 72 bytes past the header, so this lies 108 past it. A change to the layout must be followed
// here, or the edits land on other fields.
constexpr size_t kFirstVertexCountAt = kTileCountAt + 4 + 8 + 24;

using Edit = std::function<void(std::string&)>;

// Writes the low byte first: 0xfffe becomes fe ff 00 00. The string must already reach at + 4, as
// nothing here makes it longer.
void PutU32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// An edit of the decoded mesh, written back as a well-formed, checksummed file.
Edit OfData(std::function<void(NavMeshData&)> edit) {
  return [edit](std::string& bytes) {
    // The edit starts from a decoded file, so the bytes passed in must still be a valid bake. The
    // key is carried over unchanged.
    NavBake bake = DecodeNavBake(bytes);
    edit(bake.data);
    bytes = EncodeNavBake(bake.key, bake.data);
  };
}

// A byte edit, with the checksum made right again so that the reader looks past it.
Edit Sealed(Edit edit) {
  return [edit](std::string& bytes) {
    edit(bytes);
    // Sealing comes after the edit, because the checksum has to cover the edited bytes. Left out,
    // the reader would stop at the checksum, as in FlippedByte, and the check under test would
    // never run.
    SealNavBake(bytes);
  };
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The text in says need only be a part of the message.
struct RefusalCase {
  const char* name;
  Edit edit;
  const char* says;
};

class NavBakeRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(NavBakeRefusalTest, RefusesInOneLine) {
  std::string bytes = Bake(Level());
  GetParam().edit(bytes);
  try {
    DecodeNavBake(bytes);
    // FAIL records the failure and returns, so the catch below does not swallow it. An exception
    // of another type leaves the test body and fails the test too.
    FAIL() << "accepted";
  } catch (const NavBakeError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// A polygon takes two runs of this many entries: its vertices, then the neighbour across each
// edge. So polygons[1] is polygon 0's second vertex and polygons[kSlots] its first neighbour.
constexpr int kSlots = NavTileData::kMaxPolygonVertices;

// The magic and format cases are left unsealed yet expect their own messages, which holds the
// reader to checking both before the checksum. Most index cases use the first value past the end,
// such as a vertex equal to vertexCount(), to catch a bound that is off by one.
INSTANTIATE_TEST_SUITE_P(
    Files, NavBakeRefusalTest,
    ::testing::Values(
        RefusalCase{"Empty", [](std::string& b) { b.clear(); }, "not a navigation mesh bake"},
        RefusalCase{"OtherMagic", [](std::string& b) { b[0] = 'X'; }, "not a navigation mesh bake"},
        RefusalCase{"LaterFormat", [](std::string& b) { b[4] = 2; }, "bake format 2, not 1"},
        RefusalCase{"FlippedByte", [](std::string& b) { b.back() ^= 1; }, "checksum"},
        RefusalCase{"CutShort", Sealed([](std::string& b) { b.resize(b.size() - 7); }), "cut short"},
        RefusalCase{"TrailingBytes", Sealed([](std::string& b) { b += "extra"; }), "5 bytes after the last tile"},
        RefusalCase{"HugeVertexCount", Sealed([](std::string& b) { PutU32(b, kFirstVertexCountAt, 0xfffe); }),
                    "cut short"},
        RefusalCase{"HugeTileCount", Sealed([](std::string& b) { PutU32(b, kTileCountAt, 0xffffffffu); }),
                    "tile count out of range"},
        RefusalCase{"ZeroCellSize", OfData([](NavMeshData& d) { d.settings.cellSize = 0.f; }), "cell size"},
        RefusalCase{"NanOrigin", OfData([](NavMeshData& d) { d.origin.x = NAN; }), "the origin is out of range"},
        RefusalCase{"TileOutsideTheGrid", OfData([](NavMeshData& d) { d.tiles[1].column = d.columns; }),
                    "tile 1: outside the grid"},
        RefusalCase{"TilesOutOfOrder", OfData([](NavMeshData& d) { std::swap(d.tiles[0], d.tiles[1]); }),
                    "tile 1: out of row order"},
        RefusalCase{"VertexPastTheTile",
                    OfData([](NavMeshData& d) { d.tiles[0].polygons[1] = d.tiles[0].vertexCount(); }),
                    "tile 0, polygon 0: vertex"},
        RefusalCase{"NeighbourNoPolygon",
                    OfData([](NavMeshData& d) { d.tiles[0].polygons[kSlots] = d.tiles[0].polygonCount(); }),
                    "is no polygon"},
        RefusalCase{"TwoVertexPolygon", OfData([](NavMeshData& d) {
                      // Starting at 2 leaves two vertices. The matching neighbours are cleared
                      // with them, so that the vertex count is the fault the reader meets.
                      for (int j = 2; j < kSlots; ++j)
                        d.tiles[0].polygons[j] = d.tiles[0].polygons[kSlots + j] = NavTileData::kNoIndex;
                    }),
                    "fewer than three vertices"},
        RefusalCase{"DetailMeshPastItsVertices", OfData([](NavMeshData& d) { d.tiles[0].detailMeshes[1] = 1000; }),
                    "detail vertices"},
        RefusalCase{"DetailTriangleVertex", OfData([](NavMeshData& d) { d.tiles[0].detailTriangles[0] = 200; }),
                    "a detail triangle has a vertex it lacks"},
        RefusalCase{"NoOutlineEdge", OfData([](NavMeshData& d) {
                      // In polygon 0's detail mesh, m[2] is its first triangle and m[3] how many
                      // it has. A triangle takes four entries, three vertices and then its edge
                      // flags, so tri * 4 + 3 clears the flags alone.
                      const uint32_t* m = &d.tiles[0].detailMeshes[0];
                      for (uint32_t tri = m[2]; tri < m[2] + m[3]; ++tri) d.tiles[0].detailTriangles[tri * 4 + 3] = 0;
                    }),
                    "tile 0, polygon 0: none of its detail triangles has an edge on its outline"}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- a scene's bake

class NavBakeSceneTest : public NavigationFixture {
 public:
  // Public because the cases below call it through a reference, from outside the class. It keeps y
  // = 1, so the obstacle slides along the floor.
  void MoveObstacle() { obstacle_->transform().SetPosition(Vec3(3.f, 1.f, 0.f)); }

 protected:
  // The process id keeps test processes that run at the same time out of each other's folders.
  NavBakeSceneTest() : dir_(fs::temp_directory_path() / ("haunt_nav_bake_test_" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    Floor(Vec3(0.f), kFloorSize);
    obstacle_ = &Obstacle(Vec3(0.f), kObstacleSize);
    // No test writes level.json. Its path is enough, since the bake is looked for beside it as
    // level.nav.
    world.SetActiveScene(2, "level", dir_ / "level.json");
  }
  ~NavBakeSceneTest() override { fs::remove_all(dir_); }

  fs::path BakeFile() const { return dir_ / "level.nav"; }
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // next Rebuild. Binary mode keeps them from being altered as text.
  void WriteBake(const std::string& bytes) const { std::ofstream(BakeFile(), std::ios::binary) << bytes; }
  // The bake of the scene's colliders as they are now.
  std::string CurrentBake() {
    // Rebuild comes first because it gathers the colliders into boxes(). Callers run this before
    // they write the file, so this rebuild finds no bake.
    navigation->Rebuild();
    return Bake(navigation->boxes(), navigation->settings());
  }

 private:
  BoxCollider* obstacle_ = nullptr;
  fs::path dir_;
};

TEST_F(NavBakeSceneTest, ReadsTheBakeMadeOfItsColliders) {
  EXPECT_EQ(NavBakeFileFor("assets/scenes/pig.json"), fs::path("assets/scenes/pig.nav"));
  WriteBake(CurrentBake());
  navigation->Rebuild();
  EXPECT_TRUE(navigation->meshIsBaked());
  EXPECT_EQ(navigation->mesh()->polygonCount(), NavMesh::Build(navigation->boxes(), {})->polygonCount());
  // The text after << is evaluated only when the check fails, so lines()[0] is not read from an
  // empty log.
  EXPECT_TRUE(world.log().lines().empty()) << world.log().lines()[0];
}

TEST_F(NavBakeSceneTest, WithoutABakeBuildsTheMeshSilently) {
  navigation->Rebuild();
  fs::create_directory(BakeFile());  // a folder is no bake either
  navigation->Rebuild();
  // A scene without a file path has nowhere to look for a bake, the third way of having none.
  world.SetActiveScene(2, "made in code");
  navigation->Rebuild();
  EXPECT_TRUE(navigation->mesh());
  EXPECT_FALSE(navigation->meshIsBaked());
  EXPECT_TRUE(world.log().lines().empty()) << world.log().lines()[0];
}

struct UnusableCase {
  const char* name;
  // Gets the bytes of a good bake and returns what to write in their place. It may change the
  // scene first.
  std::function<std::string(NavBakeSceneTest&, std::string current)> file;
  const char* says;
};

class NavBakeUnusableTest : public NavBakeSceneTest, public ::testing::WithParamInterface<UnusableCase> {};

// A bake that is there but cannot be used is one log line naming the file and why, and the
// level still gets its mesh.
TEST_P(NavBakeUnusableTest, BuildsTheMeshAtLoadAndSaysWhyInOneLine) {
  // CurrentBake runs before the case's function, so a case that moves the obstacle does so after
  // the bake was made, and the Rebuild below sees colliders the bake does not match.
  WriteBake(GetParam().file(*this, CurrentBake()));
  navigation->Rebuild();
  EXPECT_TRUE(navigation->mesh());
  EXPECT_FALSE(navigation->meshIsBaked());
  ASSERT_EQ(world.log().lines().size(), 1u);
  const std::string& line = world.log().lines()[0];
  // rfind with position 0 can match only at the start, so the line has to begin with the file's
  // path.
  EXPECT_EQ(line.rfind(BakeFile().string() + ": ", 0), 0u) << line;
  EXPECT_NE(line.find(GetParam().says), std::string::npos) << line;
  EXPECT_NE(line.find("built at load instead"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Bakes, NavBakeUnusableTest,
    ::testing::Values(UnusableCase{"Stale",
                                   [](NavBakeSceneTest& scene, std::string current) {
                                     scene.MoveObstacle();
                                     return current;
                                   },
                                   "made of other floors or obstacles"},
                      UnusableCase{"Damaged",
                                   [](NavBakeSceneTest&, std::string current) {
                                     // One flipped bit in the middle leaves the size and the
                                     // opening bytes alone, so the checksum is what refuses the
                                     // file.
                                     current[current.size() / 2] ^= 0x40;
                                     return current;
                                   },
                                   "checksum"},
                      UnusableCase{"NotABake", [](NavBakeSceneTest&, std::string) { return std::string("{}"); },
                                   "not a navigation mesh bake"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace engine::testing
