#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.hpp"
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
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 180, 5), Vec3(45, 270, 300), Vec3(0, 0, 0), Vec3(80, 10, 0)})
    ExpectNear(QuatToEuler(EulerToQuat(e)), e, 1e-2f);
  // Gimbal lock still gives the same rotation back.
  Quat locked = EulerToQuat({90, 30, 0});
  ExpectNear(EulerToQuat(QuatToEuler(locked)) * kWorldForward, locked * kWorldForward);
}

TEST(MathTest, LookRotationPointsForwardWithWorldUp) {
  for (Vec3 d : {Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(1, 1, 1), Vec3(0, 1, 0)}) {
    Quat q = LookRotation(d);
    ExpectNear(q * kWorldForward, glm::normalize(d));
  }
  ExpectNear(LookRotation({1, 0, 0}) * kWorldUp, kWorldUp);
  ExpectNear(QuatToEuler(LookRotation({0, 0, -1})), {0, 180, 0}, 1e-3f);
  EXPECT_FLOAT_EQ(LookRotation(Vec3(0)).w, 1.f);
}

TEST(MathTest, RotateTowardsTurnsByAtMostTheStepAndKeepsLength) {
  Vec3 r = RotateTowards({0, 0, 2}, {1, 0, 0}, glm::radians(30.f));
  EXPECT_NEAR(glm::length(r), 2.f, 1e-5f);
  EXPECT_NEAR(AngleBetween(r, {0, 0, 1}), 30.f, 1e-3f);
  ExpectNear(RotateTowards({0, 0, 1}, {1, 0, 0}, 10.f), {1, 0, 0});
  // Straight behind: turns about world up, staying level.
  Vec3 back = RotateTowards({0, 0, 1}, {0, 0, -1}, glm::radians(90.f));
  EXPECT_NEAR(back.y, 0.f, 1e-5f);
  EXPECT_NEAR(AngleBetween(back, {0, 0, 1}), 90.f, 1e-3f);
}

TEST(MathTest, ScalarHelpers) {
  EXPECT_FLOAT_EQ(Lerp(2, 4, 1.5f), 4);
  EXPECT_FLOAT_EQ(Lerp(2, 4, -1), 2);
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(DeltaAngle(10, 190), 180);
  EXPECT_FLOAT_EQ(DeltaAngle(10, -170), 180);
  EXPECT_EQ(Normalise(Vec2(0.000009f, 0)), Vec2(0));
  EXPECT_EQ(Normalise(Vec2(0, 0.00002f)), Vec2(0, 1));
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
  ExpectNear(child.position(), {11, 2, 3});
  child.SetParent(nullptr);
  ExpectNear(child.position(), {11, 2, 3});
  ExpectNear(child.localScale(), {1, 1, 1});
}

TEST(RandomTest, SeededRangeRepeatsAndStaysInRange) {
  Random a(7), b(7);
  for (int i = 0; i < 200; ++i) {
    int v = a.Range(2, 11);
    EXPECT_EQ(v, b.Range(2, 11));
    EXPECT_GE(v, 2);
    EXPECT_LT(v, 11);
  }
  EXPECT_EQ(a.Range(3, 3), 3);
}

}  // namespace
}  // namespace engine
