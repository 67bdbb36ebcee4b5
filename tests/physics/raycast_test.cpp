/*
 * Casts rays and segments along Z and checks which collider is reported and how far off, and that
 * triggers, disabled colliders and the ray's own surroundings are passed over. No frame runs
 * between building or moving the objects and the cast, so the queries have to work on the scene as
 * code has just left it.
 */
#include <gtest/gtest.h>

#include "physics_fixture.hpp"

namespace engine::testing {
namespace {

class RaycastTest : public PhysicsTest {
 protected:
  Collider& Wall(std::string name, float z) {
    Object& o = Make(std::move(name), Vec3(0.f, 0.f, z));
    return o.AddComponent<BoxCollider>();
  }
};

TEST_F(RaycastTest, FindsTheNearestSolidCollider) {
  Wall("far", 8.f);
  Wall("near", 4.f);
  // The direction has length 2, yet distances are in world units: the near wall's face is at 4 -
  // 0.5 = 3.5.
  auto hit = physics.Raycast(Vec3(0.f), Vec3(0.f, 0.f, 2.f), 20.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "near");
  EXPECT_NEAR(hit->distance, 3.5f, 1e-4f);
  EXPECT_NEAR(hit->point.z, 3.5f, 1e-4f);
  EXPECT_NEAR(hit->normal.z, -1.f, 1e-4f);
  EXPECT_FALSE(physics.Raycast(Vec3(0.f), kWorldForward, 3.f)) << "beyond maxDistance";
  EXPECT_FALSE(physics.Raycast(Vec3(0.f), Vec3(0.f), 20.f)) << "no direction";
}

TEST_F(RaycastTest, SkipsTriggersAndTheColliderItStartsIn) {
  Wall("far", 8.f);
  Wall("zone", 4.f).SetTrigger(true);
  Wall("start", 0.f);
  auto hit = physics.Raycast(Vec3(0.f), kWorldForward, 20.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "far");
}

TEST_F(RaycastTest, SkipsTheRaysOwnBodyAndNamesTheChildColliderHit) {
  // A walker probing ahead from inside its own capsule; the target body has two colliders.
  Object& walker = Make("walker", Vec3(0.f));
  walker.AddComponent<CapsuleCollider>().SetCenter(Vec3(0.f, 1.f, 0.f));
  walker.AddComponent<RigidBody>().SetUseGravity(false);
  Object& guard = Make("guard", Vec3(0.f, 0.f, 3.f));
  guard.AddComponent<BoxCollider>();
  auto& head = guard.AddComponent<SphereCollider>();
  head.SetCenter(Vec3(0.f, 1.f, 0.f));
  guard.AddComponent<RigidBody>().SetUseGravity(false);

  // At height 1 the ray clears the guard's box, which ends at 0.5, and meets the head sphere at 3
  // - 0.5 = 2.5.
  auto hit = physics.Raycast(Vec3(0.f, 1.f, 0.f), kWorldForward, 5.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &head);
  EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
}

TEST_F(RaycastTest, SeesWhereCodeMovedCollidersThisFrame) {
  Collider& wall = Wall("wall", 4.f);
  wall.transform().SetPosition(Vec3(0.f, 0.f, 6.f));
  auto hit = physics.SegmentCast(Vec3(0.f), Vec3(0.f, 0.f, 10.f));
  ASSERT_TRUE(hit);
  // A stale position would give 3.5.
  EXPECT_NEAR(hit->distance, 5.5f, 1e-4f);
  wall.SetEnabled(false);
  EXPECT_FALSE(physics.SegmentCast(Vec3(0.f), Vec3(0.f, 0.f, 10.f)));
}

}  // namespace
}  // namespace engine::testing
