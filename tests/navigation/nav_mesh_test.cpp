// Building the mesh from boxes, and scenes that leave nothing to walk on.
#include "engine/navigation/nav_mesh.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "navigation_fixture.hpp"

namespace engine::testing {
namespace {

using Area = Collider::NavArea;

// unitToWorld places a box of side 1 centred on its origin; top is the height its upper face
// should end up at.
struct FloorCase {
  const char* name;
  Mat4 unitToWorld;
  float top;
};

// The scale applies before the translation, so center stays the box's middle in metres. With a
// height of 1 the top is 0.5 above it: 2.87 gives the 3.37 of the Raised case.
Mat4 Floor10(Vec3 center) { return glm::scale(glm::translate(Mat4(1.f), center), Vec3(10.f, 1.f, 10.f)); }

class NavMeshFloorTest : public ::testing::TestWithParam<FloorCase> {};

// However the floor box is turned or mirrored, its upward face is the one walked on.
TEST_P(NavMeshFloorTest, TopFaceIsWalkedOnAtItsHeight) {
  const FloorCase& c = GetParam();
  std::vector<NavBox> boxes{{c.unitToWorld, Area::Walkable}};
  auto mesh = NavMesh::Build(boxes, {});
  ASSERT_TRUE(mesh);
  auto spot = mesh->FindNearest(Vec3(0.f, c.top + 0.3f, 0.f), Vec3(1.f, 2.f, 1.f));
  ASSERT_TRUE(spot);
  EXPECT_NEAR(spot->position.y, c.top, 0.01f);
  // Searches around one metre below the top, reaching at most 0.4 up, so the top face is out of
  // range. For the boxes one metre thick this is the height of the underside, where a face walked
  // on by mistake would be found.
  EXPECT_FALSE(mesh->FindNearest(Vec3(0.f, c.top - 1.f, 0.f), Vec3(1.f, 0.4f, 1.f))) << "nothing under the floor";
}

// Mirrored has a negative scale, which reverses the winding of the faces, and UpsideDown brings
// the box's own bottom to the top. FlatSheet has no height, so its matrix has no inverse.
INSTANTIATE_TEST_SUITE_P(
    Poses, NavMeshFloorTest,
    ::testing::Values(FloorCase{"Plain", Floor10(Vec3(0.f, -0.5f, 0.f)), 0.f},
                      FloorCase{"Raised", Floor10(Vec3(0.f, 2.87f, 0.f)), 3.37f},
                      FloorCase{"UpsideDown",
                                glm::rotate(Floor10(Vec3(0.f, -0.5f, 0.f)), glm::pi<float>(), kWorldRight), 0.f},
                      FloorCase{"Mirrored", glm::scale(Floor10(Vec3(0.f, -0.5f, 0.f)), Vec3(-1.f, 1.f, 1.f)), 0.f},
                      FloorCase{"Turned", glm::rotate(Floor10(Vec3(0.f, -0.5f, 0.f)), 0.7f, kWorldUp), 0.f},
                      FloorCase{"FlatSheet", glm::scale(glm::mat4(1.f), Vec3(10.f, 0.f, 10.f)), 0.f}),
    [](const auto& test) { return std::string(test.param.name); });

// Agents keep an agent radius (0.4) from obstacles, low ones included.
TEST(NavMeshTest, ObstaclesAreCarvedOutWithTheAgentRadius) {
  for (float height : {2.f, 0.2f}) {
    std::vector<NavBox> boxes{NavBox::Aligned(Vec3(0.f, -0.5f, 0.f), Vec3(10.f, 1.f, 10.f), Area::Walkable),
                              NavBox::Aligned(Vec3(0.f, height / 2, 0.f), Vec3(2.f, height, 2.f), Area::Obstacle)};
    auto mesh = NavMesh::Build(boxes, {});
    ASSERT_TRUE(mesh);
    // Searching from the obstacle's middle, where there is no mesh, gives a point on the rim of
    // the hole cut around it.
    auto beside = mesh->FindNearest(Vec3(0.f, 0.f, 0.f), Vec3(3.f, 3.f, 3.f));
    ASSERT_TRUE(beside);
    // The obstacle reaches 1 from the centre along x and z, so the larger of the two minus 1 is
    // the gap to its side: a point at x = 1.4 gives 0.4. The limits below let the rim lie 0.05
    // nearer or 0.25 farther than the agent radius.
    float clearance = std::max(std::abs(beside->position.x), std::abs(beside->position.z)) - 1.f;
    EXPECT_GE(clearance, 0.35f) << "obstacle " << height << " high";
    EXPECT_LE(clearance, 0.65f) << "obstacle " << height << " high";
  }
}

TEST(NavMeshTest, NothingToWalkOnGivesNoMesh) {
  EXPECT_FALSE(NavMesh::Build({}, {}));
  // Half a metre wide: taking the agent radius of 0.4 off both sides leaves nothing, though the
  // box itself is walkable.
  std::vector<NavBox> tooSmall{NavBox::Aligned(Vec3(0.f), Vec3(0.5f, 1.f, 0.5f), Area::Walkable)};
  EXPECT_FALSE(NavMesh::Build(tooSmall, {}));
  std::vector<NavBox> onlyObstacles{NavBox::Aligned(Vec3(0.f), Vec3(5.f, 1.f, 5.f), Area::Obstacle)};
  EXPECT_FALSE(NavMesh::Build(onlyObstacles, {}));
}

class NavSceneTest : public NavigationFixture {};

TEST_F(NavSceneTest, MeshIsBuiltWhenTheSceneIsAndGoesWithIt) {
  Floor(Vec3(0.f), Vec3(10.f, 1.f, 10.f));
  NavAgent& agent = Agent(Vec3(0.f));
  // Adding colliders and agents does not build anything yet; the mesh has to wait for SceneBuilt.
  EXPECT_EQ(navigation->mesh(), nullptr);
  world.SetActiveScene(2, "Sandbox");
  world.SceneBuilt();
  ASSERT_NE(navigation->mesh(), nullptr);
  EXPECT_TRUE(agent.isOnMesh());
  world.UnloadScene();
  EXPECT_EQ(navigation->mesh(), nullptr);
  // A frame after the unload must get by without the mesh.
  world.Frame(kFrame);
}

TEST_F(NavSceneTest, WithNoWalkableFloorAgentsStandStillAndTheLogSaysWhy) {
  // A solid floor with no navigation area: it is there for physics but gives the mesh nothing to
  // walk on.
  Box(Vec3(0.f, -0.5f, 0.f), Vec3(20.f, 1.f, 20.f), Area::None);
  Obstacle(Vec3(0.f), Vec3(1.f, 1.f, 1.f));
  NavAgent& agent = Agent(Vec3(-5.f, 0.f, 0.f));
  navigation->Rebuild();

  EXPECT_EQ(navigation->mesh(), nullptr);
  EXPECT_FALSE(agent.SetDestination(Vec3(5.f, 0.f, 0.f)));
  RunSeconds(1.f);
  EXPECT_EQ(agent.transform().position(), Vec3(-5.f, 0.f, 0.f));
  EXPECT_EQ(agent.velocity(), Vec3(0.f));
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.remainingDistance(), 0.f);
  // One line in all, after a rebuild, a refused destination and sixty frames, so the reason is not
  // repeated while the agent waits.
  ASSERT_EQ(world.log().lines().size(), 1u);
  EXPECT_NE(world.log().lines()[0].find("walkable"), std::string::npos) << world.log().lines()[0];
}

// Each floor is ruled out in its own way: as a trigger, by its component being disabled, and by
// its object being inactive. A single one let through would be large enough to give a mesh.
TEST_F(NavSceneTest, CollidersThatAreOffDoNotMakeTheMesh) {
  BoxCollider& trigger = Floor(Vec3(0.f), Vec3(10.f, 1.f, 10.f));
  trigger.SetTrigger(true);
  BoxCollider& disabled = Floor(Vec3(20.f, 0.f, 0.f), Vec3(10.f, 1.f, 10.f));
  disabled.SetEnabled(false);
  Floor(Vec3(40.f, 0.f, 0.f), Vec3(10.f, 1.f, 10.f)).object().SetActive(false);
  navigation->Rebuild();
  EXPECT_EQ(navigation->mesh(), nullptr);
}

TEST_F(NavSceneTest, AgentFarFromTheMeshWaitsAndSaysSoOnce) {
  Floor(Vec3(0.f), Vec3(10.f, 1.f, 10.f));
  // The floor ends at x = 5, so the agent starts 25 m from it.
  NavAgent& agent = Agent(Vec3(30.f, 0.f, 0.f));
  navigation->Rebuild();
  RunSeconds(0.5f);
  EXPECT_FALSE(agent.isOnMesh());
  EXPECT_FALSE(agent.SetDestination(Vec3(0.f)));
  EXPECT_EQ(world.log().lines().size(), 1u);

  // x = 4 is inside the walkable part, which ends about 0.4 short of the floor's edge. The agent
  // joins in the next frame, without another Rebuild.
  agent.transform().SetPosition(Vec3(4.f, 0.f, 0.f));
  world.Frame(kFrame);
  EXPECT_TRUE(agent.isOnMesh()) << "joins once brought to the mesh";
}

TEST_F(NavSceneTest, RebuildKeepsAgentsWalkingToTheirDestinations) {
  Floor(Vec3(0.f), Vec3(20.f, 1.f, 20.f));
  NavAgent& agent = Agent(Vec3(-5.f, 0.f, 0.f));
  navigation->Rebuild();
  agent.SetDestination(Vec3(5.f, 0.f, 5.f));
  RunSeconds(0.5f);
  // Replaces the mesh in the middle of the walk. The destination is not set again, so the agent
  // has to carry it over to the new mesh and find its path there.
  navigation->Rebuild();
  EXPECT_TRUE(agent.hasPath());
  RunSeconds(6.f);
  EXPECT_LT(glm::distance(agent.transform().position(), Vec3(5.f, 0.f, 5.f)), 0.05f);
}

// A level wider than one tile of the mesh (32 m): paths and remaining distances run across.
TEST_F(NavSceneTest, WalksAcrossTheTilesOfALargeLevel) {
  Floor(Vec3(0.f), Vec3(80.f, 1.f, 6.f));
  NavAgent& agent = Agent(Vec3(-38.f, 0.f, 0.f));
  navigation->Rebuild();
  ASSERT_TRUE(agent.SetDestination(Vec3(38.f, 0.f, 0.f)));
  world.Frame(kFrame);
  // From -38 to 38 is 76 m in a straight line. The tolerance covers the little it walks in the
  // first frame.
  EXPECT_NEAR(agent.remainingDistance(), 76.f, 0.1f);
  RunSeconds(25.f);
  EXPECT_LT(glm::distance(agent.transform().position(), Vec3(38.f, 0.f, 0.f)), 0.05f);
}

// Uses a bare World instead of the fixture, whose constructor would install navigation.
TEST(NavWithoutSystemTest, AgentWithNoNavigationInstalledDoesNothing) {
  World world;
  Object& o = world.CreateObject("walker");
  auto& agent = o.AddComponent<NavAgent>();
  EXPECT_FALSE(agent.SetDestination(Vec3(1.f, 0.f, 0.f)));
  world.Frame(kFrame);
  EXPECT_EQ(agent.velocity(), Vec3(0.f));
  EXPECT_FALSE(agent.isOnMesh());
}

}  // namespace
}  // namespace engine::testing
