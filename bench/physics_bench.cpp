// The runtime's physics step on a level-sized scene (200 bodies, 40 trigger volumes, a floor
// and walls) against Bullet stepping the same world directly, in the same binary.
// BM_RawBulletStep is stepSimulation alone; BM_RawBulletStepAndTriggerTests adds the contact
// test per trigger that any exact trigger report needs. BM_RuntimeStep is PhysicsSystem::Step:
// transform sync, the same Bullet step, pose write-back, trigger bookkeeping and delivery.
// "allocs/step" must stay 0 for the runtime.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "support/alloc_counter.hpp"

namespace {

using engine::Vec3;

constexpr float kStep = engine::Time::kFixedDeltaTime;
constexpr int kWarmUpSteps = 100;
constexpr float kWalkSpeed = 3.f;

enum class Shape { Box, Sphere, Capsule };

struct BodySpec {
  Shape shape;
  Vec3 position;
  bool walker;  // driven like a character: velocity written every step, rotation frozen
  float phase;
};

struct StaticSpec {
  Vec3 position;
  Vec3 size;
  bool trigger;
};

struct Layout {
  std::vector<BodySpec> bodies;
  std::vector<StaticSpec> statics;
};

// 120 walkers and 80 props on a 40 × 40 floor with walls, 40 trigger zones among them.
Layout LevelLayout() {
  Layout layout;
  layout.statics.push_back({{0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f}, false});
  for (int side = -1; side <= 1; side += 2) {
    layout.statics.push_back({{20.f * side, 1.f, 0.f}, {1.f, 2.f, 40.f}, false});
    layout.statics.push_back({{0.f, 1.f, 20.f * side}, {40.f, 2.f, 1.f}, false});
  }
  for (int i = 0; i < 40; ++i)
    layout.statics.push_back({{-16.f + 4.f * float(i % 8), 1.f, -15.f + 7.5f * float(i / 8)}, {3.f, 2.f, 3.f}, true});
  for (int i = 0; i < 200; ++i) {
    Shape shape = i < 120 ? Shape::Capsule : (i % 2 ? Shape::Box : Shape::Sphere);
    Vec3 position(-17.f + 2.5f * float(i % 14), shape == Shape::Capsule ? 1.f : 0.6f, -17.f + 2.5f * float(i / 14));
    layout.bodies.push_back({shape, position, i < 120, 0.37f * float(i)});
  }
  return layout;
}

// Walkers go round small circles, always writing their vertical velocity too, as characters do.
Vec3 WalkVelocity(const BodySpec& spec, int step) {
  float angle = spec.phase + 0.05f * float(step);
  return {kWalkSpeed * std::cos(angle), 0.f, kWalkSpeed * std::sin(angle)};
}

// ---- Bullet on its own, configured as the runtime configures it

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }

std::unique_ptr<btCollisionShape> ShapeFor(Shape shape) {
  switch (shape) {
    case Shape::Box:
      return std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    case Shape::Sphere:
      return std::make_unique<btSphereShape>(0.5f);
    case Shape::Capsule:
      return std::make_unique<btCapsuleShape>(0.4f, 1.0f);
  }
  return nullptr;
}

struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btCollisionObject*> triggers;
  std::vector<std::pair<btRigidBody*, const BodySpec*>> walkers;

  explicit RawWorld(const Layout& layout) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    for (const StaticSpec& s : layout.statics) {
      shapes.push_back(std::make_unique<btBoxShape>(Bt(s.size * 0.5f)));
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(shapes.back().get());
      object->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(s.position)));
      if (s.trigger) {
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addCollisionObject(object.get(), 64, 0);
        triggers.push_back(object.get());
      } else {
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      }
      objects.push_back(std::move(object));
    }
    for (const BodySpec& b : layout.bodies) {
      shapes.push_back(ShapeFor(b.shape));
      btVector3 inertia;
      shapes.back()->calculateLocalInertia(1.f, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, shapes.back().get(), inertia);
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Bt(b.position));
      auto body = std::make_unique<btRigidBody>(info);
      body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(btVector3(0, -9.81f, 0));
      body->setDamping(0.f, 1.f - std::exp(-0.05f));
      if (b.walker) body->setAngularFactor(0.f);
      body->forceActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(body.get());
      if (b.walker) walkers.push_back({body.get(), &b});
      objects.push_back(std::move(body));
    }
  }

  void Drive(int step) {
    for (auto [body, spec] : walkers) {
      body->setLinearVelocity(Bt(WalkVelocity(*spec, step)));
      body->activate(true);
    }
  }

  struct Overlaps final : btCollisionWorld::ContactResultCallback {
    explicit Overlaps(const btCollisionObject* t) : trigger(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return other != trigger && !other->isStaticObject();
    }
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      count += p.getDistance() < 0;
      return 0;
    }
    const btCollisionObject* trigger;
    int count = 0;
  };

  int TestTriggers() {
    int total = 0;
    for (btCollisionObject* trigger : triggers) {
      Overlaps overlaps(trigger);
      world.contactTest(trigger, overlaps);
      total += overlaps.count;
    }
    return total;
  }
};

void RunRaw(benchmark::State& state, bool testTriggers) {
  Layout layout = LevelLayout();
  RawWorld raw(layout);
  int step = 0;
  for (; step < kWarmUpSteps; ++step) {
    raw.Drive(step);
    raw.world.stepSimulation(kStep, 0);
    if (testTriggers) raw.TestTriggers();
  }
  int overlaps = 0;
  uint64_t allocationsBefore = bench::AllocationCount();
  for (auto _ : state) {
    raw.Drive(step++);
    raw.world.stepSimulation(kStep, 0);
    if (testTriggers) overlaps += raw.TestTriggers();
  }
  uint64_t allocations = bench::AllocationCount() - allocationsBefore;
  state.counters["allocs/step"] = benchmark::Counter(double(allocations) / double(state.iterations()));
  state.counters["overlaps/step"] = benchmark::Counter(double(overlaps) / double(state.iterations()));
}

// ---- the runtime

class StayCounter : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Bench.StayCounter";
  void OnTriggerEnter(engine::Collider&) override { ++messages; }
  void OnTriggerStay(engine::Collider&) override { ++messages; }
  void OnTriggerExit(engine::Collider&) override { ++messages; }
  int messages = 0;
};

void BuildRuntime(engine::World& world, const Layout& layout,
                  std::vector<std::pair<engine::RigidBody*, const BodySpec*>>& walkers,
                  std::vector<StayCounter*>& counters) {
  for (const StaticSpec& s : layout.statics) {
    engine::Object& o = world.CreateObject(s.trigger ? "zone" : "wall");
    o.transform().SetPosition(s.position);
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.SetSize(s.size);
    box.SetTrigger(s.trigger);
    if (s.trigger) counters.push_back(&o.AddComponent<StayCounter>());
  }
  for (const BodySpec& b : layout.bodies) {
    engine::Object& o = world.CreateObject("body");
    o.transform().SetPosition(b.position);
    switch (b.shape) {
      case Shape::Box:
        o.AddComponent<engine::BoxCollider>();
        break;
      case Shape::Sphere:
        o.AddComponent<engine::SphereCollider>();
        break;
      case Shape::Capsule: {
        auto& capsule = o.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.4f);
        capsule.SetHeight(1.8f);
        break;
      }
    }
    auto& body = o.AddComponent<engine::RigidBody>();
    body.SetFreezeRotation(b.walker);
    if (b.walker) walkers.push_back({&body, &b});
  }
}

void BM_RawBulletStep(benchmark::State& state) { RunRaw(state, false); }
void BM_RawBulletStepAndTriggerTests(benchmark::State& state) { RunRaw(state, true); }

void BM_RuntimeStep(benchmark::State& state) {
  Layout layout = LevelLayout();
  engine::World world;
  engine::PhysicsSystem& physics = engine::InstallPhysics(world);
  std::vector<std::pair<engine::RigidBody*, const BodySpec*>> walkers;
  std::vector<StayCounter*> counters;
  BuildRuntime(world, layout, walkers, counters);
  auto drive = [&](int step) {
    for (auto [body, spec] : walkers) body->SetVelocity(WalkVelocity(*spec, step));
  };
  int step = 0;
  for (; step < kWarmUpSteps; ++step) {
    drive(step);
    physics.Step(kStep);
  }
  int before = 0;
  for (StayCounter* c : counters) before += c->messages;
  uint64_t allocationsBefore = bench::AllocationCount();
  for (auto _ : state) {
    drive(step++);
    physics.Step(kStep);
  }
  uint64_t allocations = bench::AllocationCount() - allocationsBefore;
  int after = 0;
  for (StayCounter* c : counters) after += c->messages;
  state.counters["allocs/step"] = benchmark::Counter(double(allocations) / double(state.iterations()));
  state.counters["messages/step"] = benchmark::Counter(double(after - before) / double(state.iterations()));
}

BENCHMARK(BM_RawBulletStep);
BENCHMARK(BM_RawBulletStepAndTriggerTests);
BENCHMARK(BM_RuntimeStep);

}  // namespace
