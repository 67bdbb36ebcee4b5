#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.hpp"

namespace engine::testing {
namespace {

// Writes a velocity every frame, as a character controller does; keepFall keeps the body's
// own vertical velocity instead of overwriting it.
class Driver : public Component {
 public:
  static constexpr std::string_view kTypeName = "Test.Driver";
  void Update() override {
    auto* body = GetComponent<RigidBody>();
    body->SetVelocity(Vec3(1.f, keepFall ? body->velocity().y : 0.f, 0.f));
  }
  bool keepFall = false;
};

// Pushes with a steady force every frame.
class Pusher : public Component {
 public:
  static constexpr std::string_view kTypeName = "Test.Pusher";
  void Update() override { GetComponent<RigidBody>()->AddForce(Vec3(10.f, 0.f, 0.f)); }
};

// Switches its object's collider off and on again each frame, which rebuilds the body.
class Rebuilder : public Component {
 public:
  static constexpr std::string_view kTypeName = "Test.Rebuilder";
  void Update() override {
    auto* collider = GetComponent<SphereCollider>();
    collider->SetEnabled(false);
    collider->SetEnabled(true);
  }
};

// The force a body holds lives through its body being rebuilt in the frame (after the push),
// goes with a body that leaves the world, and is not taken by a body outside it until it enters.
TEST_F(PhysicsTest, HeldForcesFollowTheirBodiesInAndOutOfTheWorld) {
  RigidBody& rebuilt = MakeBall("rebuilt", Vec3(0.f), Vec3(0.f));
  rebuilt.object().AddComponent<Pusher>();
  rebuilt.object().AddComponent<Rebuilder>();
  RigidBody& destroyed = MakeBall("destroyed", Vec3(0.f, 0.f, 5.f), Vec3(0.f));
  destroyed.object().AddComponent<Pusher>();
  RigidBody& disabled = MakeBall("disabled", Vec3(0.f, 0.f, 10.f), Vec3(0.f));
  disabled.object().AddComponent<Pusher>();
  disabled.SetEnabled(false);
  RunFor(0.5);
  world.Destroy(destroyed.object());
  RunFor(0.5);
  EXPECT_GT(rebuilt.velocity().x, 9.f);
  disabled.SetEnabled(true);
  EXPECT_FLOAT_EQ(disabled.transform().position().x, 0.f);
  EXPECT_FLOAT_EQ(disabled.velocity().x, 0.f);
}

TEST_F(PhysicsTest, GravityPullsOnlyBodiesThatUseIt) {
  RigidBody& falling = MakeBall("falling", Vec3(0.f), Vec3(0.f));
  falling.SetUseGravity(true);
  RigidBody& floating = MakeBall("floating", Vec3(5.f, 0.f, 0.f), Vec3(0.f));
  RunFor(1.0);
  // Fifty steps of semi-implicit Euler: g·dt²·(50·51/2).
  EXPECT_NEAR(falling.transform().position().y, -9.81f * 0.0004f * 1275.f, 1e-3f);
  EXPECT_NEAR(falling.velocity().y, -9.81f, 1e-3f);
  EXPECT_FLOAT_EQ(floating.transform().position().y, 0.f);
}

TEST_F(PhysicsTest, VelocityIsWrittenInFull) {
  RigidBody& held = MakeBall("held", Vec3(0.f), Vec3(0.f));
  RigidBody& falling = MakeBall("falling", Vec3(0.f, 0.f, 5.f), Vec3(0.f));
  held.SetUseGravity(true);
  falling.SetUseGravity(true);
  held.object().AddComponent<Driver>();
  falling.object().AddComponent<Driver>().keepFall = true;
  RunFor(1.0);
  // Each frame's write takes back the speed gravity added in the step before: one step's fall per frame.
  EXPECT_GT(held.transform().position().y, -0.25f);
  EXPECT_LT(falling.transform().position().y, -4.5f);
  EXPECT_NEAR(held.transform().position().x, 0.98f, 0.03f);
  EXPECT_NEAR(falling.transform().position().x, 0.98f, 0.03f);
}

class HeldForce : public PhysicsTest, public ::testing::WithParamInterface<float> {};

// A force added every frame acts for the frame's steps, whatever their number: a second of
// 10 N on 1 kg gives about 10 m/s, and four times the mass a quarter of it.
TEST_P(HeldForce, GivesTheSameImpulseAtAnyFrameRate) {
  RigidBody& light = MakeBall("light", Vec3(0.f), Vec3(0.f));
  RigidBody& heavy = MakeBall("heavy", Vec3(0.f, 0.f, 5.f), Vec3(0.f));
  heavy.SetMass(4.f);
  light.object().AddComponent<Pusher>();
  heavy.object().AddComponent<Pusher>();
  RunFor(1.0, GetParam());
  EXPECT_GT(light.velocity().x, 9.f);
  EXPECT_LE(light.velocity().x, 10.001f);
  EXPECT_NEAR(heavy.velocity().x * 4.f, light.velocity().x, 1e-3f);
  EXPECT_NEAR(heavy.transform().position().x * 4.f, light.transform().position().x, 1e-3f);

  light.object().GetComponent<Pusher>()->SetEnabled(false);
  float before = light.velocity().x;
  RunFor(0.5, GetParam());
  EXPECT_NEAR(light.velocity().x, before, 0.41f) << "at most one frame's worth after letting go";
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, HeldForce, ::testing::Values(0.02f, 1.f / 60.f, 0.05f));

TEST_F(PhysicsTest, ImpulseAndVelocityChangeActAtOnce) {
  RigidBody& ball = MakeBall("ball", Vec3(0.f), Vec3(0.f));
  ball.SetMass(2.f);
  ball.AddForce(Vec3(4.f, 0.f, 0.f), ForceMode::Impulse);
  EXPECT_FLOAT_EQ(ball.velocity().x, 2.f);
  ball.AddForce(Vec3(0.f, 3.f, 0.f), ForceMode::VelocityChange);
  EXPECT_FLOAT_EQ(ball.velocity().y, 3.f);
}

// A velocity set between steps is what the body reads back at once, and what it moves with in
// the next step, whatever else happens to it in the frame: rebuilt, taken out of the world and
// back, moved by code, made kinematic and dynamic again, a query that brings the physics world up
// to date, or a frame that runs no step.
TEST_F(PhysicsTest, AVelocitySetBetweenStepsIsTheOneTheNextStepUses) {
  struct Case {
    const char* name;
    void (*meanwhile)(RigidBody&);
  };
  const Case cases[] = {
      {"left alone", [](RigidBody&) {}},
      {"rebuilt",
       [](RigidBody& b) {
         b.GetComponent<SphereCollider>()->SetEnabled(false);
         b.GetComponent<SphereCollider>()->SetEnabled(true);
       }},
      {"out and back",
       [](RigidBody& b) {
         b.object().SetActive(false);
         b.object().SetActive(true);
       }},
      {"moved by code",
       [](RigidBody& b) { b.transform().SetPosition(b.transform().position() + Vec3(0.f, 1.f, 0.f)); }},
      {"kinematic and back",
       [](RigidBody& b) {
         b.SetKinematic(true);
         b.SetKinematic(false);
       }},
      {"a query",
       [](RigidBody& b) {
         b.object().world().FindSystem<PhysicsSystem>()->Raycast(b.transform().position() + Vec3(0.f, 5.f, 0.f),
                                                                 Vec3(0.f, -1.f, 0.f), 10.f);
       }},
  };
  std::vector<RigidBody*> balls;
  for (const Case& c : cases)
    balls.push_back(&MakeBall(c.name, Vec3(0.f, 0.f, 3.f * float(balls.size())), Vec3(1.f, 0.f, 0.f)));
  world.Frame(Time::kFixedDeltaTime);
  for (size_t i = 0; i < balls.size(); ++i) {
    balls[i]->SetVelocity(Vec3(2.f, 0.f, 0.f));
    EXPECT_FLOAT_EQ(balls[i]->velocity().x, 2.f) << cases[i].name;
    cases[i].meanwhile(*balls[i]);
  }
  world.Frame(0.001f);  // too short for a step
  Vec3 before[std::size(cases)];
  for (size_t i = 0; i < balls.size(); ++i) {
    EXPECT_FLOAT_EQ(balls[i]->velocity().x, 2.f) << cases[i].name;
    before[i] = balls[i]->transform().position();
  }
  world.Frame(Time::kFixedDeltaTime);
  for (size_t i = 0; i < balls.size(); ++i) {
    EXPECT_NEAR(balls[i]->transform().position().x - before[i].x, 2.f * Time::kFixedDeltaTime, 1e-5f) << cases[i].name;
    EXPECT_FLOAT_EQ(balls[i]->velocity().x, 2.f) << cases[i].name;
  }
}

TEST_F(PhysicsTest, MassChangesAtRunTime) {
  // Mass 0 holds the body still; giving it mass lets it fall from where it is.
  RigidBody& statue = MakeBall("statue", Vec3(0.f, 2.f, 0.f), Vec3(0.f));
  statue.SetUseGravity(true);
  statue.SetMass(0.f);
  RunFor(0.5);
  EXPECT_FLOAT_EQ(statue.transform().position().y, 2.f);
  statue.SetMass(1.f);
  RunFor(0.5);
  EXPECT_LT(statue.transform().position().y, 1.f);
  statue.SetKinematic(true);
  float y = statue.transform().position().y;
  RunFor(0.2);
  EXPECT_FLOAT_EQ(statue.transform().position().y, y);
}

TEST_F(PhysicsTest, BodiesLandOnStaticColliders) {
  Object& floor = Make("floor", Vec3(0.f, -0.5f, 0.f));
  floor.AddComponent<BoxCollider>().SetSize(Vec3(10.f, 1.f, 10.f));
  Object& crate = Make("crate", Vec3(0.f, 2.f, 0.f));
  crate.AddComponent<BoxCollider>();
  crate.AddComponent<RigidBody>();
  RunFor(2.0);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, DestroyingTheBodyLeavesAStaticCollider) {
  Object& crate = Make("crate", Vec3(0.f, 2.f, 0.f));
  crate.AddComponent<BoxCollider>();
  auto& body = crate.AddComponent<RigidBody>();
  RunFor(0.2);
  world.Destroy(body);
  world.Frame(Time::kFixedDeltaTime);
  ASSERT_EQ(crate.GetComponent<RigidBody>(), nullptr);
  float y = crate.transform().position().y;
  RunFor(0.5);
  EXPECT_FLOAT_EQ(crate.transform().position().y, y);
  EXPECT_EQ(crate.GetComponent<Collider>()->attachedRigidBody(), nullptr);

  // Still solid: a ball dropped on it comes to rest on its top.
  Object& ball = Make("ball", Vec3(0.f, y + 2.f, 0.f));
  ball.AddComponent<SphereCollider>();
  ball.AddComponent<RigidBody>();
  RunFor(2.0);
  EXPECT_NEAR(ball.transform().position().y, y + 1.f, 0.05f);
}

TEST_F(PhysicsTest, ChildCollidersRideTheirBodyWithoutPushingIt) {
  RigidBody& cart = MakeBall("cart", Vec3(0.f), Vec3(1.f, 0.f, 0.f));
  Object& bumper = world.CreateObject("bumper", &cart.transform());
  bumper.AddComponent<BoxCollider>();  // overlaps the cart's own ball
  RunFor(1.0);
  EXPECT_NEAR(cart.transform().position().x, 1.f, 1e-3f);
  EXPECT_FLOAT_EQ(cart.transform().position().y, 0.f);
  EXPECT_EQ(bumper.GetComponent<Collider>()->attachedRigidBody(), &cart);
  auto hit = physics.Raycast(Vec3(1.f, 5.f, 0.f), -kWorldUp, 10.f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f) << "the bumper followed the cart";
}

TEST_F(PhysicsTest, AColliderParentedUnderABodyStartsRidingIt) {
  RigidBody& cart = MakeBall("cart", Vec3(0.f), Vec3(1.f, 0.f, 0.f));
  Object& crate = Make("crate", Vec3(0.f, 0.5f, 0.f));  // overlapping the cart, static
  crate.AddComponent<BoxCollider>();
  TriggerRecorder& zone = MakeTriggerBox("zone", Vec3(0.f, 0.5f, 3.f), Vec3(1.f));
  crate.transform().SetParent(&cart.transform());
  cart.SetVelocity(Vec3(0.f, 0.f, 5.f));
  RunFor(0.6);
  EXPECT_NEAR(cart.transform().position().z, 3.f, 1e-3f) << "not pushed by its rider";
  EXPECT_NEAR(crate.transform().position().z, 3.f, 1e-3f);
  ASSERT_EQ(zone.Count('E'), 2) << "the cart's ball, and the rider, which counts as moving";
  EXPECT_EQ(zone.messages[1].other, "crate");
}

TEST_F(PhysicsTest, KinematicBodiesPushDynamicOnes) {
  Object& paddle = Make("paddle", Vec3(-2.f, 0.f, 0.f));
  paddle.AddComponent<BoxCollider>();
  paddle.AddComponent<RigidBody>().SetKinematic(true);
  RigidBody& ball = MakeBall("ball", Vec3(0.f), Vec3(0.f));
  for (int i = 1; i <= 50; ++i) {
    paddle.transform().SetPosition(Vec3(-2.f + 0.05f * float(i), 0.f, 0.f));
    world.Frame(Time::kFixedDeltaTime);
  }
  EXPECT_GT(ball.transform().position().x, 1.f);
  EXPECT_GT(ball.velocity().x, 1.f);
}

TEST_F(PhysicsTest, CodeMovesBodiesByTeleportKeepingTheirVelocity) {
  RigidBody& ball = MakeBall("ball", Vec3(0.f), Vec3(1.f, 0.f, 0.f));
  RunFor(0.2);
  ball.transform().SetPosition(Vec3(10.f, 5.f, 0.f));
  world.Frame(Time::kFixedDeltaTime);
  EXPECT_NEAR(ball.transform().position().x, 10.02f, 1e-4f);
  EXPECT_FLOAT_EQ(ball.transform().position().y, 5.f);
}

TEST_F(PhysicsTest, InactiveObjectsLeaveTheWorldAndReturnWhereTheirTransformIs) {
  Object& wall = Make("wall", Vec3(0.f, 0.f, 5.f));
  wall.AddComponent<BoxCollider>();
  RigidBody& ball = MakeBall("ball", Vec3(3.f, 0.f, 0.f), Vec3(0.f, 0.f, 1.f));
  ASSERT_TRUE(physics.Raycast(Vec3(0.f), kWorldForward, 10.f));

  wall.SetActive(false);
  ball.object().SetActive(false);
  EXPECT_FALSE(physics.Raycast(Vec3(0.f), kWorldForward, 10.f));
  RunFor(0.2);
  EXPECT_FLOAT_EQ(ball.transform().position().z, 0.f) << "an inactive body does not move";

  wall.transform().SetPosition(Vec3(0.f, 0.f, 8.f));
  wall.SetActive(true);
  ball.object().SetActive(true);
  auto hit = physics.Raycast(Vec3(0.f), kWorldForward, 10.f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);
  RunFor(0.2);
  EXPECT_NEAR(ball.transform().position().z, 0.2f, 1e-4f) << "the body comes back with its velocity";
}

TEST_F(PhysicsTest, AVelocitySetOutsideTheWorldIsTheOneTheBodyReturnsWith) {
  RigidBody& ball = MakeBall("ball", Vec3(0.f), Vec3(0.f, 0.f, 1.f));
  ball.object().SetActive(false);
  ball.SetVelocity(Vec3(0.f, 0.f, 2.f));
  EXPECT_EQ(ball.velocity(), Vec3(0.f, 0.f, 2.f));
  ball.object().SetActive(true);
  RunFor(0.2);
  EXPECT_NEAR(ball.transform().position().z, 0.4f, 1e-4f);
  EXPECT_NEAR(ball.velocity().z, 2.f, 1e-4f);
}

TEST_F(PhysicsTest, ScaleAppliesToColliders) {
  Object& wall = Make("wall", Vec3(0.f, 0.f, 5.f));
  wall.AddComponent<BoxCollider>();
  wall.transform().SetLocalScale(Vec3(1.f, 1.f, 4.f));
  auto hit = physics.Raycast(Vec3(0.f), kWorldForward, 10.f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 3.f, 1e-3f);
  EXPECT_EQ(wall.GetComponent<BoxCollider>()->worldBounds().min.z, 3.f);
}

}  // namespace
}  // namespace engine::testing
