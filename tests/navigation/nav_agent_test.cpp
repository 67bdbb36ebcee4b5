/*
 * Walks agents over floors and obstacles built from boxes and checks where they end up, how fast
 * they go and what they report on the way. Each test lays out its ground, adds its agents and
 * calls Rebuild before it sets a destination, because paths are found on the mesh built there.
 * Frames then move the agents, and the tests compare their transforms with velocity,
 * remainingDistance, hasPath and isOnMesh. Several tests also move, disable or retune an agent
 * mid-walk to see what it keeps.
 */
#include <vector>

#include "navigation_fixture.hpp"

namespace engine::testing {
namespace {

// Adds nothing to the shared fixture, but gives these tests a suite name of their own and the
// parameterised suites below a common base.
class NavAgentTest : public NavigationFixture {};

TEST_F(NavAgentTest, WalksAroundAnObstacleFacingWhereItGoesAndSlowsToAStop) {
  Floor(Vec3(0.f), Vec3(20.f, 1.f, 20.f));
  // The wall covers x from -1 to 1 and z from -3 to 3, so it blocks the straight line from start
  // to goal.
  const Vec3 wallCenter(0.f, 1.f, 0.f), wallSize(2.f, 2.f, 6.f);
  Obstacle(Vec3(0.f), wallSize);
  NavAgent& agent = Agent(Vec3(-5.f, 0.f, 0.f));
  agent.stoppingDistance = 0.5f;
  navigation->Rebuild();
  const Vec3 goal(5.f, 0.f, 0.f);
  ASSERT_TRUE(agent.SetDestination(goal));

  world.Frame(kFrame);
  // Round the end of the wall, not straight through it (10).
  EXPECT_NEAR(agent.remainingDistance(), 12.6f, 0.6f);

  float topSpeed = 0.f, widest = 0.f;
  int frame = 0;
  bool stopped = RunUntil(15.f, [&] {
    ++frame;
    Vec3 p = agent.transform().position();
    Vec3 v = agent.velocity();
    EXPECT_FALSE(Inside(p, wallCenter, wallSize, 0.2f)) << "at " << p.x << ", " << p.z;
    EXPECT_NEAR(p.y, 0.f, 0.01f) << "standing on the floor";
    EXPECT_LE(glm::length(v), agent.speed + 0.01f);
    // Starting off facing +z, it has turned toward +x within half a second.
    if (frame > 30 && glm::length(v) > 1.f) {
      // A dot product above 0.7 means facing within about 45 degrees of the direction of travel.
      EXPECT_GT(glm::dot(agent.transform().forward(), glm::normalize(v)), 0.7f) << "faces where it walks";
    }
    topSpeed = std::max(topSpeed, glm::length(v));
    widest = std::max(widest, std::abs(p.z));
    // The agent is slow at the start too, so it must have passed a speed of 1 before being slow
    // again can count as stopping.
    return topSpeed > 1.f && glm::length(v) <= 0.3f && agent.remainingDistance() <= 1.1f * agent.stoppingDistance;
  });

  ASSERT_TRUE(stopped);
  EXPECT_GT(topSpeed, 3.f);
  EXPECT_GT(widest, wallSize.z * 0.5f) << "went around the end of the wall";
  EXPECT_LE(glm::length(agent.velocity()), 0.3f);
  EXPECT_LE(agent.remainingDistance(), 1.1f * agent.stoppingDistance);
  EXPECT_NEAR(glm::distance(agent.transform().position(), goal), agent.stoppingDistance, 0.1f);
  EXPECT_TRUE(agent.hasPath());
  RunSeconds(1.f);
  // The stop above allowed a speed of up to 0.3; a second later it must be exactly zero.
  EXPECT_EQ(agent.velocity(), Vec3(0.f)) << "stays stopped";
}

// The goal lies this distance from the start along +x.
struct StopCase {
  const char* name;
  float distance;
  float stoppingDistance;
};

class NavAgentStopTest : public NavAgentTest, public ::testing::WithParamInterface<StopCase> {};

// The walker reads an agent as stopped once it is slower than 0.3 or within 1.1 × its
// stopping distance: that must happen once, at the goal, and never on the way there.
TEST_P(NavAgentStopTest, ReadsAsStoppedOnlyAtTheGoal) {
  const StopCase& c = GetParam();
  Floor(Vec3(0.f), Vec3(30.f, 1.f, 30.f));
  NavAgent& agent = Agent(Vec3(-10.f, 0.f, 0.f));
  agent.stoppingDistance = c.stoppingDistance;
  navigation->Rebuild();
  const Vec3 goal = agent.transform().position() + Vec3(c.distance, 0.f, 0.f);
  ASSERT_TRUE(agent.SetDestination(goal));

  // Counts the flips between moving and stopped: setting off is the first and arriving the second,
  // so a stutter on the way would make it more than two.
  int changes = 0;
  bool moving = false;
  // Runs all 480 frames with no early way out, so a restart after arriving is counted as well.
  for (int frame = 0; frame < 8 * 60; ++frame) {
    world.Frame(kFrame);
    if (WalkerSeesMoving(agent) == moving) continue;
    moving = !moving;
    ++changes;
    if (!moving) {
      float left = glm::distance(agent.transform().position(), goal);
      EXPECT_LE(left, c.stoppingDistance * 1.1f + 0.1f) << "stopped short, frame " << frame;
    }
  }
  // An agent that starts within its stopping distance must never read as moving: for 1 against 1.5
  // no flips are expected, for 8 against 2 there are two.
  EXPECT_EQ(changes, c.distance > c.stoppingDistance ? 2 : 0);
  EXPECT_EQ(agent.velocity(), Vec3(0.f));
  EXPECT_LE(agent.remainingDistance(), c.stoppingDistance + 0.011f);
  // The smaller of the two covers the agent that never sets off: it stays 1 from its goal although
  // its stopping distance is 1.5.
  EXPECT_NEAR(glm::distance(agent.transform().position(), goal), std::min(c.stoppingDistance, c.distance), 0.05f);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Distances, NavAgentStopTest,
                         ::testing::Values(StopCase{"NoStoppingDistance", 8.f, 0.f}, StopCase{"HalfMetre", 8.f, 0.5f},
                                           StopCase{"TwoMetres", 8.f, 2.f}, StopCase{"ShortHop", 0.6f, 0.f},
                                           StopCase{"AlreadyThere", 0.f, 0.f},
                                           StopCase{"WithinStoppingDistance", 1.f, 1.5f}),
                         [](const auto& test) { return std::string(test.param.name); });

// The tolerance applies to x and z separately; the height at the end is not compared.
struct OffMeshCase {
  const char* name;
  Vec3 target;
  Vec3 expectedEnd;
  float tolerance;
};

class NavAgentOffMeshTest : public NavAgentTest, public ::testing::WithParamInterface<OffMeshCase> {};

// Floor x, z in [-5, 5]; an island floor at x in [8, 12]; a block at x in [2, 4], z in [-1, 1].
TEST_P(NavAgentOffMeshTest, EndsAtTheNearestReachablePoint) {
  const OffMeshCase& c = GetParam();
  Floor(Vec3(0.f), Vec3(10.f, 1.f, 10.f));
  Floor(Vec3(10.f, 0.f, 0.f), Vec3(4.f, 1.f, 4.f));
  Obstacle(Vec3(3.f, 0.f, 0.f), Vec3(2.f, 2.f, 2.f));
  NavAgent& agent = Agent(Vec3(-3.f, 0.f, 0.f));
  navigation->Rebuild();
  // Succeeds even though none of the targets can be reached as given; the agent heads for the
  // nearest point it can get to.
  ASSERT_TRUE(agent.SetDestination(c.target));

  RunSeconds(10.f);

  Vec3 end = agent.transform().position();
  EXPECT_NEAR(end.x, c.expectedEnd.x, c.tolerance);
  EXPECT_NEAR(end.z, c.expectedEnd.z, c.tolerance);
  EXPECT_EQ(agent.velocity(), Vec3(0.f));
  EXPECT_FALSE(WalkerSeesMoving(agent));
}

// The expected ends lie a little inside the edge: -4.6 for a floor ending at -5, 4.6 on the near
// side of the gap to the island, and 1.6 in front of the block's face at 2. A target high overhead
// keeps its x and z.
INSTANTIATE_TEST_SUITE_P(
    Targets, NavAgentOffMeshTest,
    ::testing::Values(OffMeshCase{"BesideTheFloor", Vec3(-20.f, 0.f, 0.f), Vec3(-4.6f, 0.f, 0.f), 0.25f},
                      OffMeshCase{"HighAboveTheFloor", Vec3(-3.f, 30.f, 3.f), Vec3(-3.f, 0.f, 3.f), 0.1f},
                      OffMeshCase{"OnAnUnconnectedIsland", Vec3(10.f, 0.f, 3.f), Vec3(4.6f, 0.f, 3.f), 0.3f},
                      OffMeshCase{"InsideTheBlock", Vec3(2.2f, 0.f, 0.f), Vec3(1.6f, 0.f, 0.f), 0.25f}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(NavAgentTest, DisabledStandsStillAndComesBackOnTheMeshWithNoDestination) {
  Floor(Vec3(0.f), Vec3(20.f, 1.f, 20.f));
  NavAgent& agent = Agent(Vec3(-5.f, 0.f, 0.f));
  navigation->Rebuild();
  agent.SetDestination(Vec3(5.f, 0.f, 0.f));
  RunSeconds(1.f);
  ASSERT_GT(glm::length(agent.velocity()), 1.f);

  // The checks that follow run before any frame, so disabling has to clear speed, path and
  // remaining distance at once.
  agent.SetEnabled(false);
  Vec3 where = agent.transform().position();
  EXPECT_EQ(agent.velocity(), Vec3(0.f));
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.remainingDistance(), 0.f);
  EXPECT_FALSE(agent.SetDestination(Vec3(0.f, 0.f, 5.f)));
  RunSeconds(1.f);
  EXPECT_EQ(agent.transform().position(), where);

  // Lifted off the floor while switched off: enabling puts it back down where it stands.
  agent.transform().SetPosition(where + Vec3(0.f, 0.8f, 0.f));
  // Must put the agent back on the mesh right away, as no frame runs before the checks.
  agent.SetEnabled(true);
  EXPECT_TRUE(agent.isOnMesh());
  EXPECT_FALSE(agent.hasPath());
  EXPECT_NEAR(agent.transform().position().y, 0.f, 0.01f);
  // Gives a destination left from before the switch-off time to show itself; the agent must stay
  // where it is.
  RunSeconds(1.f);
  EXPECT_NEAR(agent.transform().position().x, where.x, 1e-3f);
  EXPECT_NEAR(agent.transform().position().z, where.z, 1e-3f);
  EXPECT_EQ(agent.velocity(), Vec3(0.f));

  EXPECT_TRUE(agent.SetDestination(Vec3(0.f, 0.f, 5.f)));
  RunSeconds(6.f);
  EXPECT_NEAR(glm::distance(agent.transform().position(), Vec3(0.f, 0.f, 5.f)), 0.f, 0.05f);
}

TEST_F(NavAgentTest, DeactivatedObjectLeavesTheCrowdLikeADisabledAgent) {
  Floor(Vec3(0.f), Vec3(20.f, 1.f, 20.f));
  NavAgent& agent = Agent(Vec3(-5.f, 0.f, 0.f));
  navigation->Rebuild();
  agent.SetDestination(Vec3(5.f, 0.f, 0.f));
  RunSeconds(1.f);
  agent.object().SetActive(false);
  EXPECT_FALSE(agent.isOnMesh());
  EXPECT_EQ(agent.velocity(), Vec3(0.f));
  agent.object().SetActive(true);
  // Activating again restores its place on the mesh but not the path, as with enabling.
  EXPECT_TRUE(agent.isOnMesh());
  EXPECT_FALSE(agent.hasPath());
}

TEST_F(NavAgentTest, MovedByCodeWalksOnFromThereToItsDestination) {
  Floor(Vec3(0.f), Vec3(20.f, 1.f, 20.f));
  NavAgent& agent = Agent(Vec3(-5.f, 0.f, 0.f));
  navigation->Rebuild();
  const Vec3 goal(5.f, 0.f, 0.f);
  agent.SetDestination(goal);
  RunSeconds(0.5f);

  agent.transform().SetPosition(Vec3(0.f, 0.f, 6.f));
  // The agent takes up its new position during a frame, and since the point is on the floor it
  // keeps its destination.
  world.Frame(kFrame);
  EXPECT_NEAR(agent.transform().position().z, 6.f, 0.1f) << "not pulled back to where the crowd had it";
  EXPECT_TRUE(agent.hasPath());
  RunSeconds(6.f);
  EXPECT_NEAR(glm::distance(agent.transform().position(), goal), 0.f, 0.05f);
}

// As when a level parents a walker to a vehicle that drives away.
TEST_F(NavAgentTest, CarriedOffTheMeshItStaysWhereItIsPutUntilBroughtBack) {
  Floor(Vec3(0.f), Vec3(20.f, 1.f, 20.f));
  NavAgent& agent = Agent(Vec3(-5.f, 0.f, 0.f));
  navigation->Rebuild();
  agent.SetDestination(Vec3(5.f, 0.f, 0.f));
  RunSeconds(0.5f);

  // The floor ends at x = 10, so this point is both beyond its edge and above it.
  Vec3 carried(30.f, 2.f, 0.f);
  agent.transform().SetPosition(carried);
  RunSeconds(0.5f);
  EXPECT_EQ(agent.transform().position(), carried);
  EXPECT_FALSE(agent.isOnMesh());
  EXPECT_EQ(agent.velocity(), Vec3(0.f));
  EXPECT_TRUE(world.log().lines().empty()) << "moved there on purpose";

  agent.transform().SetPosition(Vec3(2.f, 0.f, 2.f));
  world.Frame(kFrame);
  EXPECT_TRUE(agent.isOnMesh());
  // Having left the mesh cost the agent its path, unlike a move from one point of the floor to
  // another, so it needs a new destination.
  EXPECT_FALSE(agent.hasPath());
}

TEST_F(NavAgentTest, ChangesToSpeedAndAccelerationTakeEffectAtOnce) {
  Floor(Vec3(0.f), Vec3(40.f, 1.f, 40.f));
  NavAgent& agent = Agent(Vec3(-15.f, 0.f, 0.f));
  navigation->Rebuild();
  agent.SetDestination(Vec3(15.f, 0.f, 0.f));
  // Both values are set after the destination and with no further call, so the agent has to pick
  // them up while walking.
  agent.speed = 1.f;
  agent.acceleration = 1.f;
  RunSeconds(0.5f);
  EXPECT_NEAR(glm::length(agent.velocity()), 0.5f, 0.05f) << "accelerating at 1";
  RunSeconds(1.f);
  // After 1.5 seconds at 1 the speed would be 1.5, but it is held at the limit of 1.
  EXPECT_NEAR(glm::length(agent.velocity()), 1.f, 0.02f);
  agent.speed = 6.f;
  agent.acceleration = 6.f;
  RunSeconds(1.f);
  // One second at 6 on top of 1 would give 7, so the new limit of 6 is what shows.
  EXPECT_NEAR(glm::length(agent.velocity()), 6.f, 0.1f);
}

TEST_F(NavAgentTest, AgentsKeepClearOfEachOther) {
  Floor(Vec3(0.f), Vec3(20.f, 1.f, 20.f));
  NavAgent& a = Agent(Vec3(-5.f, 0.f, 0.f));
  // The two swap places along the same line, so they meet head-on and have to step aside.
  NavAgent& b = Agent(Vec3(5.f, 0.f, 0.f));
  navigation->Rebuild();
  a.SetDestination(Vec3(5.f, 0.f, 0.f));
  b.SetDestination(Vec3(-5.f, 0.f, 0.f));
  float closest = 100.f;
  RunUntil(8.f, [&] {
    closest = std::min(closest, glm::distance(a.transform().position(), b.transform().position()));
    // Never ends the run early, so the closest distance covers the full 8 seconds, passing and
    // arriving included.
    return false;
  });
  // Lets the two bodies overlap by at most 0.2 while they pass.
  EXPECT_GT(closest, a.radius + b.radius - 0.2f);
  EXPECT_LT(glm::distance(a.transform().position(), Vec3(5.f, 0.f, 0.f)), 0.5f);
  EXPECT_LT(glm::distance(b.transform().position(), Vec3(-5.f, 0.f, 0.f)), 0.5f);
}

}  // namespace
}  // namespace engine::testing
