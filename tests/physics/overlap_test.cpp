/*
 * Tests VolumesOverlap on pairs of boxes, spheres and capsules. Small helpers make a Bullet shape
 * and turn it, with a pose, into a Volume through VolumeOf. One test runs hand-worked cases in
 * both orders; the other compares random pairs with the distance Bullet's GJK finds for the same
 * shapes.
 */
#include "engine/physics/overlap.hpp"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {
namespace {

btTransform At(btVector3 origin, btQuaternion rotation = btQuaternion::getIdentity()) {
  return btTransform(rotation, origin);
}

struct OverlapCase {
  const char* name;
  Volume p, q;
  bool overlap;
};

Volume Box(btVector3 half, btTransform pose) {
  btBoxShape shape(half);
  // The shape is gone once the helper returns, so this relies on the Volume keeping no reference
  // to it; the same goes for the two helpers below.
  return VolumeOf(shape, pose);
}
Volume Sphere(btScalar radius, btVector3 at) {
  btSphereShape shape(radius);
  return VolumeOf(shape, At(at));
}
// A capsule of `height` tip to tip, standing along the pose's Y axis.
Volume Capsule(btScalar radius, btScalar height, btTransform pose) {
  // Bullet wants the length between the end spheres' centres: a height of 6 with radius 0.2 gives
  // 5.6.
  btCapsuleShape shape(radius, height - 2 * radius);
  return VolumeOf(shape, pose);
}

const btQuaternion kQuarterTurnZ(btVector3(0, 0, 1), SIMD_HALF_PI);
// Capsules stand along Y, so the quarter turn about Z lays them along X and the one about X lays
// them along Z.
const btQuaternion kEighthTurnY(btVector3(0, 1, 0), SIMD_PI / 4);
const btQuaternion kQuarterTurnX(btVector3(1, 0, 0), SIMD_HALF_PI);

class VolumeOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(VolumeOverlap, MatchesTheGeometry) {
  EXPECT_EQ(VolumesOverlap(GetParam().p, GetParam().q), GetParam().overlap);
  EXPECT_EQ(VolumesOverlap(GetParam().q, GetParam().p), GetParam().overlap) << "either order";
}

// Touching counts as overlap. Most cases come in pairs just either side of contact: a sphere of
// radius 0.5 at (1.3, 1.3) is 0.3 × √2 ≈ 0.42 from the box's edge and overlaps, while at (1.4,
// 1.4) it is 0.57 away and does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeOverlap,
    ::testing::Values(
        OverlapCase{"BoxesApart", Box({1, 1, 1}, At({2.1f, 0, 0})), Box({1, 1, 1}, At({0, 0, 0})), false},
        OverlapCase{"BoxesTouching", Box({1, 1, 1}, At({2, 0, 0})), Box({1, 1, 1}, At({0, 0, 0})), true},
        // Corner of a box turned 45° about Y reaches √2 from its centre.
        OverlapCase{"TurnedBoxCornerIn", Box({1, 1, 1}, At({2.3f, 0, 0}, kEighthTurnY)), Box({1, 1, 1}, At({0, 0, 0})),
                    true},
        OverlapCase{"TurnedBoxCornerOut", Box({1, 1, 1}, At({2.5f, 0, 0}, kEighthTurnY)), Box({1, 1, 1}, At({0, 0, 0})),
                    false},
        OverlapCase{"SphereNearBoxCorner", Sphere(0.5f, {1.3f, 1.3f, 0}), Box({1, 1, 1}, At({0, 0, 0})), true},
        OverlapCase{"SphereOffBoxCorner", Sphere(0.5f, {1.4f, 1.4f, 0}), Box({1, 1, 1}, At({0, 0, 0})), false},
        // Both ends of a capsule lying along Z are clear of the box; its middle is not.
        OverlapCase{"CapsuleAlongBoxFace", Capsule(0.2f, 6, At({1.1f, 0, 0}, kQuarterTurnX)),
                    Box({1, 1, 1}, At({0, 0, 0})), true},
        OverlapCase{"CapsulePastBoxFace", Capsule(0.2f, 6, At({1.3f, 0, 0}, kQuarterTurnX)),
                    Box({1, 1, 1}, At({0, 0, 0})), false},
        OverlapCase{"CapsuleThroughBox", Capsule(0.2f, 6, At({1.3f, 0, 0}, kQuarterTurnZ)),
                    Box({1, 1, 1}, At({0, 0, 0})), true},
        OverlapCase{"CapsuleTipIntoBox", Capsule(0.5f, 2, At({0, 1.9f, 0})), Box({1, 1, 1}, At({0, 0, 0})), true},
        OverlapCase{"CapsulesCrossing", Capsule(0.3f, 4, At({0, 0, 0})),
                    Capsule(0.3f, 4, At({0.5f, 0, 0}, kQuarterTurnZ)), true},
        OverlapCase{"CapsulesSideBySide", Capsule(0.3f, 4, At({0, 0, 0})), Capsule(0.3f, 4, At({0.7f, 0.5f, 0})),
                    false},
        OverlapCase{"SphereBesideCapsuleMiddle", Sphere(0.5f, {0.9f, 0.2f, 0}), Capsule(0.5f, 3, At({0, 0, 0})), true},
        OverlapCase{"SpheresApart", Sphere(0.5f, {1.01f, 0, 0}), Sphere(0.5f, {0, 0, 0}), false}),
    [](const auto& test) { return std::string(test.param.name); });

// Random pairs in random poses against Bullet's GJK on the same shapes (boxes without the
// rounding margin), leaving out near-touching pairs where rounding decides.
TEST(VolumeOverlapAgainstGjk, AgreesOnRandomPairs) {
  btBoxShape box(btVector3(0.8f, 0.5f, 1.2f));
  box.setMargin(0);
  btSphereShape sphere(0.6f);
  btCapsuleShape capsule(0.4f, 1.0f);
  const btConvexShape* shapes[] = {&box, &sphere, &capsule};
  // A fixed seed, so a failing pair number can be reproduced with the same build.
  std::srand(7);
  auto random = [](float lo, float hi) { return lo + (hi - lo) * float(std::rand()) / float(RAND_MAX); };
  auto pose = [&] {
    // Four arbitrary numbers are no rotation until they are scaled to unit length, hence
    // `normalized` below.
    btQuaternion q(random(-1, 1), random(-1, 1), random(-1, 1), random(-1, 1));
    return At(btVector3(random(-2, 2), random(-2, 2), random(-2, 2)), q.normalized());
  };
  int compared = 0, overlapping = 0;
  for (int i = 0; i < 3000; ++i) {
    const btConvexShape& a = *shapes[i % 3];
    // Together the two indices run through all nine ordered combinations every nine rounds: i = 5
    // gives the capsule (5 % 3 = 2) against the sphere (5 / 3 = 1).
    const btConvexShape& b = *shapes[(i / 3) % 3];
    btTransform ta = pose(), tb = pose();
    btGjkEpaSolver2::sResults result;
    bool separated = btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), result);
    // Distance works on the shapes without their margins, and for a sphere or capsule the margin
    // is the radius, so it measures from the centre point or core segment. A sphere's centre 1.3
    // from a capsule's core leaves a gap of 1.3 - 0.6 - 0.4 = 0.3. When the cores themselves meet
    // there is no distance to use, and -1 simply stands for overlapping.
    btScalar gap = separated ? result.distance - a.getMargin() - b.getMargin() : -1;
    if (std::abs(gap) < 1e-3f) continue;
    bool expected = gap < 0;
    ASSERT_EQ(VolumesOverlap(VolumeOf(a, ta), VolumeOf(b, tb)), expected) << "pair " << i << ", gap " << gap;
    ++compared;
    overlapping += expected;
  }
  // Guards against a test that passes by comparing little: fewer than 100 pairs may be skipped as
  // near-touching, and both answers must turn up more than 300 times.
  EXPECT_GT(compared, 2900);
  EXPECT_GT(overlapping, 300);
  EXPECT_LT(overlapping, compared - 300);
}

}  // namespace
}  // namespace engine
