#include <gtest/gtest.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/sphere_collider.hpp"

namespace engine::testing {
namespace {

// Where every body is and how it moves, bit for bit, and every trigger message in the order
// it came.
struct Snapshot {
  std::vector<Vec3> positions;
  std::vector<Vec3> velocities;
  std::string triggerLog;
  int parallelSteps = 0;

  bool SameBits(const Snapshot& other) const {
    auto same = [](const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0;
    };
    return same(positions, other.positions) && same(velocities, other.velocities) && triggerLog == other.triggerLog;
  }
};

// Writes each trigger message its object receives into one log shared by all triggers.
class TriggerLog final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Test.TriggerLog";
  std::string* log = nullptr;

  void OnTriggerEnter(Collider& other) override { Write("enter", other); }
  void OnTriggerStay(Collider& other) override { Write("stay", other); }
  void OnTriggerExit(Collider& other) override { Write("exit", other); }

 private:
  void Write(const char* kind, const Collider& other) {
    *log += object().name() + " " + kind + " " + other.object().name() + "\n";
  }
};

// A crowd driven into a wall so that it piles up (bodies pushing bodies, islands of many), balls
// dropped onto each other, and a kinematic paddle sweeping through the crowd, in contact with
// several islands at once: every kind of pair and island the threads share out. The crowd walks
// through a row of trigger volumes, some walkers carry a trigger of their own, and some balls
// hang under a rack object: bodies whose poses are written back on the stepping thread. The
// crowd is big enough (over 512 objects) for the sync and write-back to be shared out too, and
// its gates and sensors have enough candidates (over 256 in most steps) for the trigger tests.
Snapshot RunCrowd(int threads) {
  constexpr int kWalkers = 480;
  Snapshot s;
  World world;
  PhysicsSystem& physics = InstallPhysics(world, threads);
  auto box = [&](Vec3 position, Vec3 size) {
    Object& o = world.CreateObject("wall");
    o.transform().SetPosition(position);
    o.AddComponent<BoxCollider>().SetSize(size);
    return &o;
  };
  box({0.f, -0.5f, 0.f}, {60.f, 1.f, 60.f});
  box({12.f, 1.f, 0.f}, {1.f, 2.f, 60.f});
  Object* paddle = box({-14.f, 0.5f, 0.f}, {0.5f, 1.f, 30.f});
  paddle->AddComponent<RigidBody>().SetKinematic(true);

  auto logTriggers = [&](Object& o) { o.AddComponent<TriggerLog>().log = &s.triggerLog; };
  for (int i = 0; i < 12; ++i) {
    Object* gate = box({-4.f + 4.f * float(i % 4), 1.f, -6.f + 6.f * float(i / 4)}, {1.f, 2.f, 4.f});
    gate->GetComponent<BoxCollider>()->SetTrigger(true);
    logTriggers(*gate);
  }

  std::vector<RigidBody*> bodies;
  for (int i = 0; i < kWalkers; ++i) {
    Object& o = world.CreateObject("walker " + std::to_string(i));
    o.transform().SetPosition({-10.f + 1.1f * float(i % 20), 0.9f, -8.f + 1.1f * float(i / 20)});
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.4f);
    capsule.SetHeight(1.8f);
    auto& body = o.AddComponent<RigidBody>();
    body.SetFreezeRotation(true);
    bodies.push_back(&body);
    if (i % 30 == 0) {
      Object& sensor = world.CreateObject("sensor " + std::to_string(i), &o.transform());
      sensor.AddComponent<SphereCollider>().SetTrigger(true);
      logTriggers(sensor);
    }
  }
  Object& rack = world.CreateObject("rack");
  for (int i = 0; i < 60; ++i) {
    Object& o = world.CreateObject("ball " + std::to_string(i), i % 10 == 0 ? &rack.transform() : nullptr);
    o.transform().SetPosition({-4.f + 0.3f * float(i % 6), 3.f + 1.1f * float(i / 6), 0.2f * float(i % 5)});
    o.AddComponent<SphereCollider>();
    bodies.push_back(&o.AddComponent<RigidBody>());
  }

  for (int frame = 0; frame < 150; ++frame) {
    for (int i = 0; i < kWalkers; ++i) {
      Vec3 v = bodies[size_t(i)]->velocity();
      bodies[size_t(i)]->SetVelocity({4.f, v.y, 0.3f * float(i % 7 - 3)});
    }
    paddle->transform().SetPosition({-14.f + 0.12f * float(frame), 0.5f, 0.f});
    world.Frame(Time::kFixedDeltaTime);
  }

  for (RigidBody* body : bodies) {
    s.positions.push_back(body->transform().position());
    s.velocities.push_back(body->velocity());
  }
  s.parallelSteps = physics.parallelSteps();
  return s;
}

TEST(PhysicsThreadsTest, AnyThreadCountGivesTheSameSimulationBitForBit) {
  const Snapshot one = RunCrowd(1);
  EXPECT_EQ(one.parallelSteps, 0);
  // The crowd reached the wall and piled up against it, so the bodies did push each other.
  float furthest = 0.f;
  for (Vec3 p : one.positions) furthest = std::max(furthest, p.x);
  EXPECT_GT(furthest, 10.5f);
  // Walkers went through the gates and out again, and the sensors they carry met the others.
  EXPECT_NE(one.triggerLog.find("exit walker"), std::string::npos);
  EXPECT_NE(one.triggerLog.find("sensor 0 enter walker"), std::string::npos);
  for (int threads : {2, 4, 16}) {  // 16: more threads than the loops over bodies have chunks
    const Snapshot many = RunCrowd(threads);
    EXPECT_GT(many.parallelSteps, 100) << threads << " threads";
    EXPECT_TRUE(many.SameBits(one)) << threads << " threads";
  }
}

TEST(PhysicsThreadsTest, ThreadCountComesFromTheEnvironment) {
  struct Case {
    const char* value;
    int threads;  // 0: refused
  };
  const Case cases[] = {{"1", 1}, {"3", 3}, {"64", 64}, {"0", 0}, {"65", 0}, {"-2", 0}, {"two", 0}, {"2x", 0}, {"", 0}};
  const char* outer = std::getenv("HAUNT_PHYSICS_THREADS");
  std::optional<std::string> kept = outer ? std::optional<std::string>(outer) : std::nullopt;
  for (const Case& c : cases) {
    ::setenv("HAUNT_PHYSICS_THREADS", c.value, 1);
    if (c.threads) {
      EXPECT_EQ(PhysicsThreadsFromEnvironment(), c.threads) << c.value;
    } else {
      try {
        PhysicsThreadsFromEnvironment();
        ADD_FAILURE() << "\"" << c.value << "\" taken";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("HAUNT_PHYSICS_THREADS"), std::string::npos) << e.what();
      }
    }
  }
  ::unsetenv("HAUNT_PHYSICS_THREADS");
  EXPECT_EQ(PhysicsThreadsFromEnvironment(), PhysicsThreadsOfMachine());
  EXPECT_GE(PhysicsThreadsOfMachine(), 1);
  EXPECT_LE(PhysicsThreadsOfMachine(), kDefaultPhysicsThreads);
  if (kept) ::setenv("HAUNT_PHYSICS_THREADS", kept->c_str(), 1);
}

#ifdef __linux__
// As `taskset -c N` runs a process: one core to run on gives one thread, and no workers to start.
TEST(PhysicsThreadsTest, TheDefaultCountsOnlyTheCoresTheProcessMayRunOn) {
  cpu_set_t kept;
  ASSERT_EQ(sched_getaffinity(0, sizeof kept, &kept), 0);
  int first = 0;
  while (!CPU_ISSET(first, &kept)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int threads = PhysicsThreadsOfMachine();
  ASSERT_EQ(sched_setaffinity(0, sizeof kept, &kept), 0);
  EXPECT_EQ(threads, 1);
  EXPECT_EQ(PhysicsThreadsOfMachine(), std::min(CPU_COUNT(&kept), kDefaultPhysicsThreads));
}
#endif

}  // namespace
}  // namespace engine::testing
