/*
 * Checks the engine's math helpers against values worked out by hand, and then Transform and
 * Random, which build on a World and a seed. Angles are in degrees in the Euler functions, but
 * RotateTowards takes its step in radians. Rotations are mostly judged by where they send the
 * forward or up vector, because two different quaternions or angle triples can mean the same
 * rotation.
 */
#include "engine/core/math.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.hpp"

namespace engine {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerAnglesFollowTheGameConventionAndRoundTrip) {
  // Yaw 90 turns forward to +X, pitch 90 turns it down, roll 90 turns up to -X.
  ExpectNear(EulerToQuat({0, 90, 0}) * kWorldForward, {1, 0, 0});
  ExpectNear(EulerToQuat({90, 0, 0}) * kWorldForward, {0, -1, 0});
  ExpectNear(EulerToQuat({0, 0, 90}) * kWorldUp, {-1, 0, 0});
  // The angles come back between 0 and 360, so a pitch of 350 must return as 350 and not as -10.
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 180, 5), Vec3(45, 270, 300), Vec3(0, 0, 0), Vec3(80, 10, 0)})
    ExpectNear(QuatToEuler(EulerToQuat(e)), e, 1e-2f);
  // Gimbal lock still gives the same rotation back.
  Quat locked = EulerToQuat({90, 30, 0});
  // At pitch 90, yaw and roll turn about the same axis and the angles are not unique, so the test
  // compares where forward ends up.
  ExpectNear(EulerToQuat(QuatToEuler(locked)) * kWorldForward, locked * kWorldForward);
}

TEST(MathTest, LookRotationPointsForwardWithWorldUp) {
  // The last direction is parallel to world up, where the usual cross product with up vanishes and
  // gives no sideways axis.
  for (Vec3 d : {Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(1, 1, 1), Vec3(0, 1, 0)}) {
    Quat q = LookRotation(d);
    ExpectNear(q * kWorldForward, glm::normalize(d));
  }
  ExpectNear(LookRotation({1, 0, 0}) * kWorldUp, kWorldUp);
  ExpectNear(QuatToEuler(LookRotation({0, 0, -1})), {0, 180, 0}, 1e-3f);
  // A zero direction gives the identity rotation instead of NaNs.
  EXPECT_FLOAT_EQ(LookRotation(Vec3(0)).w, 1.f);
}

// A level forward takes a shortcut past the basis matrix; it must give the very quaternion
// the matrix conversion gives, sign included, whatever the quadrant and the length.
TEST(MathTest, LevelLookRotationEqualsTheMatrixConversion) {
  // The directions just either side of straight back matter most: there w is near zero and a small
  // error could flip the quaternion's sign. The last pair is only about 2e-6 long, so its length
  // must be divided out, not treated as zero.
  for (const Vec3 d : {Vec3(0, 0, 1), Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(3, 0, 4), Vec3(-3, 0, 4),
                       Vec3(3, 0, -4), Vec3(-3, 0, -4), Vec3(0.001f, 0, -1), Vec3(-0.001f, 0, -1), Vec3(1, 0, 1e-7f),
                       Vec3(-1, 0, -1e-7f), Vec3(250, 0, -0.5f), Vec3(2e-6f, 0, 1e-6f)}) {
    SCOPED_TRACE(testing::Message() << d.x << ", " << d.z);
    const Quat expected = glm::quatLookAtLH(glm::normalize(d), kWorldUp);
    const Quat q = LookRotation(d);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], expected[i], 1e-6f) << "component " << i;
    // This form takes x and z as a pair with the length supplied by the caller, and must match
    // LookRotation exactly, not just closely.
    const Quat fromPair = LevelLookRotation(Vec2(d.x, d.z), glm::length(d));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fromPair[i], q[i]) << "component " << i;
  }
}

TEST(MathTest, RotateTowardsTurnsByAtMostTheStepAndKeepsLength) {
  // The result keeps the length of the first vector, 2, and not the target's 1. Turning 30 of the
  // 90 degrees leaves 60 to go.
  Vec3 r = RotateTowards({0, 0, 2}, {1, 0, 0}, glm::radians(30.f));
  EXPECT_NEAR(glm::length(r), 2.f, 1e-5f);
  EXPECT_NEAR(AngleBetween(r, {0, 0, 1}), 30.f, 1e-3f);
  EXPECT_NEAR(AngleBetween(r, {1, 0, 0}), 60.f, 1e-3f) << "toward the target";
  // Out of the ground plane too, within the plane of the two vectors.
  const Vec3 tilted = RotateTowards({0, 1, 0}, {1, 0, 1}, glm::radians(30.f));
  ExpectNear(tilted, {std::sin(glm::radians(30.f)) / std::sqrt(2.f), std::cos(glm::radians(30.f)),
                      std::sin(glm::radians(30.f)) / std::sqrt(2.f)});
  // A step of 10 radians is far more than the quarter turn needed, so it stops on the target
  // instead of overshooting.
  ExpectNear(RotateTowards({0, 0, 1}, {1, 0, 0}, 10.f), {1, 0, 0});
  // Straight behind: turns about world up, staying level.
  Vec3 back = RotateTowards({0, 0, 1}, {0, 0, -1}, glm::radians(90.f));
  EXPECT_NEAR(back.y, 0.f, 1e-5f);
  EXPECT_NEAR(AngleBetween(back, {0, 0, 1}), 90.f, 1e-3f);
}

TEST(MathTest, ScalarHelpers) {
  EXPECT_FLOAT_EQ(Lerp(2, 4, 1.5f), 4);
  EXPECT_FLOAT_EQ(Lerp(2, 4, -1), 2);
  // The short way from 350 to 10 is +20, so half of it gives 360, which is not wrapped to 0.
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(DeltaAngle(10, 190), 180);
  // The raw difference is -180; an exact half turn is reported as +180 however the target is
  // written.
  EXPECT_FLOAT_EQ(DeltaAngle(10, -170), 180);
  // Vectors this short become zero instead of being scaled up, while the slightly longer one below
  // becomes a unit vector.
  EXPECT_EQ(Normalise(Vec2(0.000009f, 0)), Vec2(0));
  EXPECT_EQ(Normalise(Vec2(0, 0.00002f)), Vec2(0, 1));
}

TEST(MathTest, EasingMovesByTheClampedFrameFactor) {
  EXPECT_FLOAT_EQ(Ease(0, 10, 0.1f, 4), 4);
  EXPECT_FLOAT_EQ(Ease(0, 10, 0.5f, 4), 10) << "dt * k past 1 lands on the target";
  // The factor is 0.05 * 3 = 0.15 of the way, applied to each axis.
  ExpectNear(Ease(Vec3(0), Vec3(10, -20, 4), 0.05f, 3), {1.5f, -3, 0.6f});
  const Quat half = Ease(Quat(1, 0, 0, 0), EulerToQuat({0, 90, 0}), 0.25f, 2);
  EXPECT_NEAR(QuatToEuler(half).y, 45.f, 1e-3f);
  EXPECT_NEAR(QuatToEuler(Ease(Quat(1, 0, 0, 0), EulerToQuat({0, 90, 0}), 1, 2)).y, 90.f, 1e-3f);
}

TEST(MathTest, ASettlingEaseSnapsOnlyOnceEveryValueIsWithinTheSnapDistance) {
  struct Case {
    Vec2 from, to;
    float dt;
    bool settled;
    Vec2 after;
  };
  // The factor is 0.1 * 4 = 0.4, so 0.92 moves to 0.952 and 0 moves to 0.4. In the third row the
  // near value must stay at 0.952 and not snap alone.
  const Case cases[] = {
      {{0, 0}, {1, 1}, 0.1f, false, {0.4f, 0.4f}},
      {{0.92f, 0.92f}, {1, 1}, 0.1f, true, {1, 1}},       // 0.048 off after the step
      {{0.92f, 0}, {1, 1}, 0.1f, false, {0.952f, 0.4f}},  // one near is not enough
      {{0.96f, 1.04f}, {1, 1}, 0.f, true, {1, 1}},        // already within, from either side
  };
  for (const Case& c : cases) {
    Vec2 values = c.from;
    EXPECT_EQ(EaseSettle(values, c.to, c.dt, 4), c.settled) << c.from.x << "," << c.from.y;
    EXPECT_NEAR(values.x, c.after.x, 1e-5f);
    EXPECT_NEAR(values.y, c.after.y, 1e-5f);
  }
  // With a step of zero nothing eases, so only the snap can change the value: 0.04 away snaps to
  // exactly -3.
  float z = -2.96f;
  EXPECT_TRUE(EaseSettle(z, -3.f, 0.f, 4));
  EXPECT_EQ(z, -3.f);
  z = -2.94f;
  EXPECT_FALSE(EaseSettle(z, -3.f, 0.f, 4)) << "0.06 away stays where it is";
}

TEST(TransformTest, SetParentKeepsTheWorldPose) {
  World world;
  Transform& parent = world.CreateObject("parent").transform();
  Transform& child = world.CreateObject("child").transform();
  parent.SetPosition({10, 0, 0});
  parent.SetEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  child.SetPosition({1, 2, 3});
  child.SetEulerAngles({0, 45, 0});
  child.SetParent(&parent);
  ExpectNear(child.position(), {1, 2, 3});
  ExpectNear(child.eulerAngles(), {0, 45, 0}, 1e-3f);
  parent.SetPosition({20, 0, 0});
  // The parent moved by 10 along x, so the child moves by the same 10, from 1 to 11; the parent's
  // scale does not enlarge the shift.
  ExpectNear(child.position(), {11, 2, 3});
  child.SetParent(nullptr);
  ExpectNear(child.position(), {11, 2, 3});
  // No trace of the parent's scale of 2 may remain after detaching.
  ExpectNear(child.localScale(), {1, 1, 1});
}

TEST(RandomTest, SeededRangeRepeatsAndStaysInRange) {
  Random a(7), b(7);
  // Both generators are drawn once per pass, so they stay in step. The upper bound is exclusive: 2
  // to 10 can come out, never 11.
  for (int i = 0; i < 200; ++i) {
    int v = a.Range(2, 11);
    EXPECT_EQ(v, b.Range(2, 11));
    EXPECT_GE(v, 2);
    EXPECT_LT(v, 11);
  }
  // An empty range returns its lower bound.
  EXPECT_EQ(a.Range(3, 3), 3);
}

}  // namespace
}  // namespace engine
