/*
 * Gives physics tests a world with the physics system installed, helpers that put trigger boxes
 * and balls into it, and a way to run it for a span of simulated time. A recorder on an object
 * keeps the trigger messages sent to that object, so a test runs the world first and then asks
 * which kinds came on which steps.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/sphere_collider.hpp"

namespace engine::testing {

// Writes down every trigger message its object receives, with the physics step it came in.
class TriggerRecorder : public Component {
 public:
  static constexpr std::string_view kTypeName = "Test.TriggerRecorder";
  struct Message {
    char kind;  // 'E'nter, 'S'tay, e'X'it
    std::string other;
    std::string otherType;
    int step;
    float deltaTime;
  };

  void OnTriggerEnter(Collider& other) override { Record('E', other); }
  void OnTriggerStay(Collider& other) override { Record('S', other); }
  void OnTriggerExit(Collider& other) override { Record('X', other); }

  int Count(char kind) const {
    int n = 0;
    for (const Message& m : messages) n += m.kind == kind;
    return n;
  }
  // A step is listed once per message, so two colliders entering together give it twice.
  std::vector<int> StepsOf(char kind) const {
    std::vector<int> steps;
    for (const Message& m : messages)
      if (m.kind == kind) steps.push_back(m.step);
    return steps;
  }

  std::vector<Message> messages;

 private:
  void Record(char kind, Collider& other) {
    // Name and type are stored as strings, so a message stays readable after its collider is
    // destroyed.
    messages.push_back({kind, other.object().name(), std::string(other.TypeName()),
                        world().FindSystem<PhysicsSystem>()->stepsRun(), world().time().deltaTime});
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  Object& Make(std::string name, Vec3 position) {
    Object& o = world.CreateObject(std::move(name));
    o.transform().SetPosition(position);
    return o;
  }
  // A static trigger box with a recorder.
  TriggerRecorder& MakeTriggerBox(std::string name, Vec3 position, Vec3 size) {
    Object& o = Make(std::move(name), position);
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(true);
    return o.AddComponent<TriggerRecorder>();
  }
  // A gravity-free ball of radius 0.5 moving at `velocity`.
  RigidBody& MakeBall(std::string name, Vec3 position, Vec3 velocity) {
    Object& o = Make(std::move(name), position);
    o.AddComponent<SphereCollider>();
    auto& body = o.AddComponent<RigidBody>();
    body.SetUseGravity(false);
    body.SetVelocity(velocity);
    return body;
  }
  void RunFor(double seconds, float dt = Time::kFixedDeltaTime) {
    // Rounds to the nearest frame, as the quotient can land just below a whole number: 0.1 s in
    // 0.02 s frames gives 5.
    int frames = int(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) world.Frame(dt);
  }

  World world;
  // Must come after `world`: members are initialised in declaration order.
  PhysicsSystem& physics = InstallPhysics(world);
};

}  // namespace engine::testing
