/*
 * Checks the bounds of CapsuleShape in two ways. Directly, its box in several poses is compared
 * with the furthest points that Support works out, and with the box of Bullet's own capsule of the
 * same size. Then through the engine, by stepping a world with two characters a known distance
 * apart and counting the broadphase's pairs.
 */
#include "engine/physics/capsule_shape.hpp"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "physics_fixture.hpp"

namespace engine::testing {
namespace {

constexpr btScalar kRadius = 0.4f;
constexpr btScalar kHalfCore = 0.5f;

// Where the capsule reaches furthest along `direction` (a unit vector).
btVector3 Support(const btTransform& pose, const btVector3& direction) {
  const btVector3 up = pose.getBasis().getColumn(1);
  // The end sphere on the direction's side reaches further. Lying along x, `up` is (-1, 0, 0), so
  // for +x the dot is negative and the end is at +0.5, which makes the reach 0.5 + 0.4 = 0.9 from
  // the centre.
  const btVector3 end = up.dot(direction) >= 0 ? up * kHalfCore : -up * kHalfCore;
  return pose.getOrigin() + end + direction * kRadius;
}

TEST(CapsuleShapeTest, BoundsHoldTheCapsuleExactlyAndNeverExceedBullets) {
  const CapsuleShape shape(kRadius, 2 * kHalfCore);
  const btCapsuleShape bullets(kRadius, 2 * kHalfCore);
  const struct {
    const char* name;
    btQuaternion turn;
  } kPoses[] = {
      {"upright", btQuaternion::getIdentity()},
      {"turned 45 degrees about its axis", btQuaternion(btVector3(0, 1, 0), SIMD_PI / 4)},
      {"lying along x", btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI)},
      {"tilted every way", btQuaternion(0.3f, -1.1f, 0.7f)},
  };
  for (const auto& p : kPoses) {
    SCOPED_TRACE(p.name);
    const btTransform pose(p.turn, btVector3(1, 2, -3));
    btVector3 min, max, bulletMin, bulletMax;
    shape.getAabb(pose, min, max);
    bullets.getAabb(pose, bulletMin, bulletMax);
    for (int axis = 0; axis < 3; ++axis) {
      btVector3 direction(0, 0, 0);
      direction[axis] = 1;
      EXPECT_NEAR(max[axis], Support(pose, direction)[axis], 1e-5f) << "axis " << axis;
      EXPECT_NEAR(min[axis], Support(pose, -direction)[axis], 1e-5f) << "axis " << axis;
      // The box may be tighter than Bullet's but not wider: upright and turned 45 degrees,
      // Bullet's reaches 0.4 × √2 ≈ 0.57 along x, the capsule itself 0.4.
      EXPECT_LE(max[axis], bulletMax[axis] + 1e-6f);
      EXPECT_GE(min[axis], bulletMin[axis] - 1e-6f);
    }
  }
}

// Two characters turned 45 degrees, 1.6 m apart with 0.8 m of air between them: Bullet's boxes,
// as the broadphase fattens them, overlapped and made the two a pair; their own do not. At 1.2 m
// they pair, as before.
TEST(CapsuleShapeTest, TurnedCharactersPairOnlyWhenTheirCapsulesComeNear) {
  const struct {
    float apart;
    int pairs;
  } kCases[] = {{1.6f, 0}, {1.2f, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.apart);
    World w;
    InstallPhysics(w);
    for (float x : {0.f, c.apart}) {
      Object& o = w.CreateObject("character");
      o.transform().SetPosition(Vec3(x, 1.f, 0.f));
      o.transform().SetEulerAngles(Vec3(0.f, 45.f, 0.f));
      auto& capsule = o.AddComponent<CapsuleCollider>();
      capsule.SetRadius(kRadius);
      // Tip to tip, so the core is 1.8 - 2 × 0.4 = 1 long, as in the test above.
      capsule.SetHeight(1.8f);
      o.AddComponent<RigidBody>().SetUseGravity(false);
    }
    w.Frame(Time::kFixedDeltaTime);
    const auto& bullet = w.FindSystem<PhysicsSystem>()->bulletWorld();
    EXPECT_EQ(bullet.getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs(), c.pairs);
  }
}

}  // namespace
}  // namespace engine::testing
