// Agents and the physics world: bodies and colliders follow the transforms agents move.
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "navigation_fixture.hpp"

namespace engine::testing {
namespace {

// Counts entries into the trigger on its own object, so it must be added to the zone, not to the
// walker.
class TriggerCounter final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Test.TriggerCounter";
  void OnTriggerEnter(Collider&) override { ++enters; }
  int enters = 0;
};

class NavPhysicsTest : public NavigationFixture {
 protected:
  // A walker with a capsule body, walking from x = -5 to x = 5 across a 20 × 20 floor.
  NavAgent& CapsuleWalker() {
    Floor(Vec3(0.f), Vec3(20.f, 1.f, 20.f));
    NavAgent& agent = Agent(Vec3(-5.f, 0.f, 0.f));
    auto& capsule = agent.object().AddComponent<CapsuleCollider>();
    // Half the height, which stands the capsule on the agent's origin at floor level instead of
    // centring it there.
    capsule.SetCenter(Vec3(0.f, 0.9f, 0.f));
    capsule.SetHeight(1.8f);
    capsule.SetRadius(0.4f);
    return agent;
  }
  // The fixture's constructor installs physics, so the system is found.
  PhysicsSystem& physics() { return *world.FindSystem<PhysicsSystem>(); }
};

TEST_F(NavPhysicsTest, KinematicBodyMovesWithItsAgent) {
  NavAgent& agent = CapsuleWalker();
  agent.object().AddComponent<RigidBody>().SetKinematic(true);
  navigation->Rebuild();
  agent.SetDestination(Vec3(5.f, 0.f, 0.f));
  RunSeconds(6.f);

  Vec3 at = agent.transform().position();
  ASSERT_NEAR(at.x, 5.f, 0.05f);
  // Straight down from above the agent. Had the body stayed behind at x = -5, the ray would hit
  // the floor instead.
  auto hit = physics().Raycast(at + Vec3(0.f, 5.f, 0.f), Vec3(0.f, -1.f, 0.f));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, agent.GetComponent<CapsuleCollider>()) << "the body is where the agent walked";
  EXPECT_NEAR(at.y, 0.f, 0.01f) << "gravity does not pull a kinematic walker";
}

TEST_F(NavPhysicsTest, WalkerWithoutABodyStillSetsOffTriggers) {
  NavAgent& agent = CapsuleWalker();
  // Spans x from -1 to 1, across the agent's way. Area None keeps it from cutting a hole in the
  // mesh, so the agent walks through it, not round it.
  BoxCollider& zone = Box(Vec3(0.f, 1.f, 0.f), Vec3(2.f, 2.f, 2.f), Collider::NavArea::None);
  zone.SetTrigger(true);
  auto& counter = zone.object().AddComponent<TriggerCounter>();
  navigation->Rebuild();
  agent.SetDestination(Vec3(5.f, 0.f, 0.f));
  RunSeconds(6.f);
  EXPECT_EQ(counter.enters, 1);
}

}  // namespace
}  // namespace engine::testing
