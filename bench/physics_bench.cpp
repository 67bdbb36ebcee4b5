// The runtime's physics step against Bullet stepping the same world directly, in the same
// binary, each at 1, 2 and 4 threads, and at the default count on a machine with more cores
// (".../threads:N"). Both use the runtime's world: Bullet's multithreaded world, its
// narrowphase, bounds and islands shared out over a pool of threads, capsule-box contacts in
// closed form and broadphase boxes stretched ahead of moving bodies.
//
// The level scene: 200 bodies, 40 trigger volumes, a floor and walls. BM_RawBulletStep is
// stepSimulation alone; BM_RawBulletStepAndTriggerTests adds the contact test per trigger that
// any exact trigger report needs. BM_RuntimeStep is PhysicsSystem::Step: transform sync, the
// same Bullet step, pose write-back, trigger bookkeeping and delivery. BM_RawBulletMtWorldStep
// is Bullet's own multithreaded world as it comes on the same scene (it reports the threads
// Bullet's task scheduler can run, which is 1 for a Bullet built without BT_THREADSAFE).
//
// The character scene: capsules 2 m apart on a floor (".../bodies:N"), rotation frozen, each
// given a velocity and turned to face it every step, as steered characters are
// (BM_RawCharacterStep, BM_RuntimeCharacterStep); "per_body" is the step's time per body.
// "allocs/step" must stay 0 for the runtime.
//
// BM_WrapperOverRawLevel and BM_WrapperOverRawCharacters time the two sides of each scene in
// alternating turns within one run, on the same threads, for the wrapper's cost as a ratio that
// the machine's drift does not move. The two sides simulate the same world bit for bit; a run in
// which they part reports an error instead of a ratio.
#include <BulletCollision/CollisionDispatch/btCollisionDispatcherMt.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolverMt.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorldMt.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/capsule_shape.hpp"
#include "engine/physics/parallel_dispatcher.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "engine/physics/threaded_world.hpp"
#include "engine/physics/worker_pool.hpp"
#include "support/alloc_counter.hpp"

namespace {

using engine::Quat;
using engine::Vec3;

constexpr float kStep = engine::Time::kFixedDeltaTime;
constexpr int kWarmUpSteps = 300;
constexpr float kWalkSpeed = 3.f;
constexpr float kCharacterSpacing = 2.f;
constexpr float kCapsuleRadius = 0.4f;
constexpr float kCapsuleHeight = 1.8f;  // end to end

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

// `count` characters 2 m apart in a square grid on a floor with walls, 5 m of margin round it.
Layout CharacterLayout(int count) {
  Layout layout;
  int columns = int(std::ceil(std::sqrt(float(count))));
  int rows = (count + columns - 1) / columns;
  Vec3 extent(kCharacterSpacing * float(columns) + 10.f, 1.f, kCharacterSpacing * float(rows) + 10.f);
  layout.statics.push_back({{0.f, -0.5f, 0.f}, extent, false});
  for (int side = -1; side <= 1; side += 2) {
    layout.statics.push_back({{0.5f * extent.x * float(side), 1.f, 0.f}, {1.f, 2.f, extent.z}, false});
    layout.statics.push_back({{0.f, 1.f, 0.5f * extent.z * float(side)}, {extent.x, 2.f, 1.f}, false});
  }
  Vec3 corner(-0.5f * kCharacterSpacing * float(columns - 1), 1.f, -0.5f * kCharacterSpacing * float(rows - 1));
  for (int i = 0; i < count; ++i) {
    Vec3 offset(kCharacterSpacing * float(i % columns), 0.f, kCharacterSpacing * float(i / columns));
    layout.bodies.push_back({Shape::Capsule, corner + offset, true, 0.37f * float(i)});
  }
  return layout;
}

// Walkers go round small circles, always writing their vertical velocity too, as characters do.
float WalkAngle(const BodySpec& spec, int step) { return spec.phase + 0.05f * float(step); }

Vec3 WalkVelocity(const BodySpec& spec, int step) {
  float angle = WalkAngle(spec, step);
  return {kWalkSpeed * std::cos(angle), 0.f, kWalkSpeed * std::sin(angle)};
}

// Facing the way it walks: a turn about the vertical axis.
Quat WalkFacing(const BodySpec& spec, int step) {
  float yaw = 1.5707964f - WalkAngle(spec, step);
  return {std::cos(yaw * 0.5f), 0.f, std::sin(yaw * 0.5f), 0.f};
}

// ---- Bullet on its own, configured as the runtime configures it

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }

std::unique_ptr<btCollisionShape> ShapeFor(Shape shape) {
  switch (shape) {
    case Shape::Box:
      return std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    case Shape::Sphere:
      return std::make_unique<btSphereShape>(0.5f);
    case Shape::Capsule:
      // The runtime's capsule, whose bounds decide the pairs, with the straight part as the
      // runtime works it out, to the last bit: a capsule a hair longer or shorter sends the two
      // worlds apart within a hundred steps.
      return std::make_unique<engine::CapsuleShape>(kCapsuleRadius, kCapsuleHeight - 2.f * kCapsuleRadius);
  }
  return nullptr;
}

// Bullet's own multithreaded world as it comes (its dispatcher, solver pool and island
// dispatch), or the runtime's world at a number of threads.
struct BulletMt {};

struct RawWorld {
  btDefaultCollisionConfiguration config;
  std::unique_ptr<engine::WorkerPool> ownPool;
  engine::WorkerPool& pool;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  btDbvtBroadphase broadphase;
  std::unique_ptr<btConstraintSolver> solver;
  std::unique_ptr<btConstraintSolverPoolMt> solverPool;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btCollisionObject*> triggers;
  std::vector<std::pair<btRigidBody*, BodySpec>> walkers;  // specs copied: a layout is often a temporary

  RawWorld(const Layout& layout, int threads) : ownPool(std::make_unique<engine::WorkerPool>(threads)), pool(*ownPool) {
    MakeThreadedWorld(layout);
  }

  // On the threads of `shared`, which outlives it.
  RawWorld(const Layout& layout, engine::WorkerPool& shared) : pool(shared) { MakeThreadedWorld(layout); }

  RawWorld(const Layout& layout, BulletMt) : ownPool(std::make_unique<engine::WorkerPool>(1)), pool(*ownPool) {
    btSetTaskScheduler(btGetSequentialTaskScheduler());
    dispatcher = std::make_unique<btCollisionDispatcherMt>(&config);
    solverPool = std::make_unique<btConstraintSolverPoolMt>(btGetTaskScheduler()->getNumThreads());
    solver = std::make_unique<btSequentialImpulseConstraintSolverMt>();
    world = std::make_unique<btDiscreteDynamicsWorldMt>(dispatcher.get(), &broadphase, solverPool.get(), solver.get(),
                                                        &config);
    Populate(layout);
  }

  ~RawWorld() {
    for (auto& object : objects) world->removeCollisionObject(object.get());
  }

  void MakeThreadedWorld(const Layout& layout) {
    auto parallelDispatcher = std::make_unique<engine::ParallelDispatcher>(&config, pool);
    solverPool = std::make_unique<engine::IslandSolvers>(pool);
    world = engine::MakeThreadedWorld(*parallelDispatcher, broadphase, static_cast<engine::IslandSolvers&>(*solverPool),
                                      config);
    dispatcher = std::move(parallelDispatcher);
    Populate(layout);
  }

  void Populate(const Layout& layout) {
    world->setGravity(btVector3(0, -9.81f, 0));
    world->setForceUpdateAllAabbs(false);
    for (const StaticSpec& s : layout.statics) {
      shapes.push_back(std::make_unique<btBoxShape>(Bt(s.size * 0.5f)));
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(shapes.back().get());
      object->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(s.position)));
      if (s.trigger) {
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world->addCollisionObject(object.get(), 64, 0);
        triggers.push_back(object.get());
      } else {
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world->addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      }
      object->setActivationState(ISLAND_SLEEPING);  // as Bullet's static bodies: no bounds refresh each step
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
      if (b.walker) {
        body->setAngularFactor(0.f);
        // As the runtime does for a body that never turns: no gyroscopic torque to work out.
        body->setFlags(body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
      }
      body->forceActivationState(DISABLE_DEACTIVATION);
      world->addRigidBody(body.get());
      if (b.walker) walkers.push_back({body.get(), b});
      objects.push_back(std::move(body));
    }
  }

  void Drive(int step) {
    for (const auto& [body, spec] : walkers) {
      body->setLinearVelocity(Bt(WalkVelocity(spec, step)));
      body->activate(true);
    }
  }

  void DriveAndTurn(int step) {
    for (const auto& [body, spec] : walkers) {
      btTransform pose = body->getWorldTransform();
      pose.setRotation(Bt(glm::normalize(WalkFacing(spec, step))));  // as a transform keeps it
      body->setCenterOfMassTransform(pose);
      body->setLinearVelocity(Bt(WalkVelocity(spec, step)));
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
      world->contactTest(trigger, overlaps);
      total += overlaps.count;
    }
    return total;
  }
};

void ReportAllocations(benchmark::State& state, uint64_t allocations) {
  state.counters["allocs/step"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}

// Steps `raw` after a warm-up; `drive` sets the walkers going for a step.
template <class Drive>
void StepRaw(benchmark::State& state, RawWorld& raw, Drive drive, bool testTriggers = false) {
  int step = 0;
  for (; step < kWarmUpSteps; ++step) {
    drive(step);
    raw.world->stepSimulation(kStep, 0);
    if (testTriggers) raw.TestTriggers();
  }
  int overlaps = 0;
  uint64_t allocationsBefore = bench::AllocationCount();
  for (auto _ : state) {
    drive(step++);
    raw.world->stepSimulation(kStep, 0);
    if (testTriggers) overlaps += raw.TestTriggers();
  }
  ReportAllocations(state, bench::AllocationCount() - allocationsBefore);
  if (testTriggers) state.counters["overlaps/step"] = benchmark::Counter(double(overlaps) / double(state.iterations()));
}

void BM_RawBulletStep(benchmark::State& state) {
  RawWorld raw(LevelLayout(), int(state.range(0)));
  StepRaw(state, raw, [&](int step) { raw.Drive(step); });
}

void BM_RawBulletStepAndTriggerTests(benchmark::State& state) {
  RawWorld raw(LevelLayout(), int(state.range(0)));
  StepRaw(
      state, raw, [&](int step) { raw.Drive(step); }, true);
}

void BM_RawBulletMtWorldStep(benchmark::State& state) {
  RawWorld raw(LevelLayout(), BulletMt{});
  StepRaw(state, raw, [&](int step) { raw.Drive(step); });
  state.counters["bullet_threads"] = btGetTaskScheduler()->getNumThreads();
}

void ReportPerBody(benchmark::State& state) {
  state.counters["per_body"] = benchmark::Counter(
      double(state.range(1)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RawCharacterStep(benchmark::State& state) {
  RawWorld raw(CharacterLayout(int(state.range(1))), int(state.range(0)));
  StepRaw(state, raw, [&](int step) { raw.DriveAndTurn(step); });
  ReportPerBody(state);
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

struct RuntimeWorld {
  RuntimeWorld(const Layout& layout, int threads) : physics(engine::InstallPhysics(world, threads)) {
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
          capsule.SetRadius(kCapsuleRadius);
          capsule.SetHeight(kCapsuleHeight);
          break;
        }
      }
      auto& body = o.AddComponent<engine::RigidBody>();
      body.SetFreezeRotation(b.walker);
      if (b.walker) walkers.push_back({&body, b});
    }
  }

  void Drive(int step) {
    for (const auto& [body, spec] : walkers) body->SetVelocity(WalkVelocity(spec, step));
  }

  void DriveAndTurn(int step) {
    for (const auto& [body, spec] : walkers) {
      body->transform().SetRotation(WalkFacing(spec, step));
      body->SetVelocity(WalkVelocity(spec, step));
    }
  }

  int Messages() const {
    int total = 0;
    for (StayCounter* c : counters) total += c->messages;
    return total;
  }

  engine::World world;
  engine::PhysicsSystem& physics;
  std::vector<std::pair<engine::RigidBody*, BodySpec>> walkers;  // specs copied, as the raw world's
  std::vector<StayCounter*> counters;
};

template <class Drive>
void StepRuntime(benchmark::State& state, RuntimeWorld& runtime, Drive drive) {
  int step = 0;
  for (; step < kWarmUpSteps; ++step) {
    drive(step);
    runtime.physics.Step(kStep);
  }
  int before = runtime.Messages();
  uint64_t allocationsBefore = bench::AllocationCount();
  for (auto _ : state) {
    drive(step++);
    runtime.physics.Step(kStep);
  }
  ReportAllocations(state, bench::AllocationCount() - allocationsBefore);
  state.counters["messages/step"] =
      benchmark::Counter(double(runtime.Messages() - before) / double(state.iterations()));
}

void BM_RuntimeStep(benchmark::State& state) {
  RuntimeWorld runtime(LevelLayout(), int(state.range(0)));
  StepRuntime(state, runtime, [&](int step) { runtime.Drive(step); });
}

void BM_RuntimeCharacterStep(benchmark::State& state) {
  RuntimeWorld runtime(CharacterLayout(int(state.range(1))), int(state.range(0)));
  StepRuntime(state, runtime, [&](int step) { runtime.DriveAndTurn(step); });
  ReportPerBody(state);
}

// Whether two worlds built from one layout still hold the same simulation, bit for bit: a
// comparison of their steps means something only while they do.
bool SameSimulation(const btDiscreteDynamicsWorld& a, const btDiscreteDynamicsWorld& b) {
  const btCollisionObjectArray& x = a.getCollisionObjectArray();
  const btCollisionObjectArray& y = b.getCollisionObjectArray();
  if (x.size() != y.size()) return false;
  for (int i = 0; i < x.size(); ++i)
    if (!(x[i]->getWorldTransform() == y[i]->getWorldTransform())) return false;
  return true;
}

// The wrapper's cost over raw Bullet measured in pairs: the two worlds of the same scene live side
// by side, on the same threads, and take turns, a few steps each, so that a machine whose speed
// drifts (other programs, a shared host) slows both sides of each pair alike, and so do the cores
// the threads happen to run on. "ratio" is the median of the pairs' wrapper ÷ raw; "raw_us" and
// "wrapper_us" the medians of their steps, per body.
template <class DriveRaw, class DriveRuntime>
void MeasureInPairs(benchmark::State& state, RawWorld& raw, DriveRaw driveRaw, RuntimeWorld& runtime,
                    DriveRuntime driveRuntime, int bodies) {
  constexpr int kStepsATurn = 4;
  int step = 0;
  auto stepRaw = [&](int at) {
    driveRaw(at);
    raw.world->stepSimulation(kStep, 0);
  };
  auto stepRuntime = [&](int at) {
    driveRuntime(at);
    runtime.physics.Step(kStep);
  };
  for (; step < kWarmUpSteps; ++step) {
    stepRaw(step);
    stepRuntime(step);
  }
  // Seconds a step per body, over a turn.
  auto timeTurn = [&](auto& stepOne, int from) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kStepsATurn; ++i) stepOne(from + i);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / double(kStepsATurn * bodies);
  };
  std::vector<double> rawTimes, wrapperTimes, ratios;
  for (auto* times : {&rawTimes, &wrapperTimes, &ratios}) times->reserve(size_t(state.max_iterations));
  for (auto _ : state) {
    // Each side goes first in every other pair, so neither always finds the other's data in cache.
    bool rawFirst = rawTimes.size() % 2 == 0;
    double first = rawFirst ? timeTurn(stepRaw, step) : timeTurn(stepRuntime, step);
    double second = rawFirst ? timeTurn(stepRuntime, step) : timeTurn(stepRaw, step);
    step += kStepsATurn;
    rawTimes.push_back(rawFirst ? first : second);
    wrapperTimes.push_back(rawFirst ? second : first);
    ratios.push_back(wrapperTimes.back() / rawTimes.back());
  }
  auto median = [](std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  };
  if (!SameSimulation(*raw.world, runtime.physics.bulletWorld()))
    return state.SkipWithError("the two worlds' bodies went apart: the steps compared were not of one world");
  state.counters["ratio"] = median(ratios);
  state.counters["raw_us"] = median(rawTimes) * 1e6;
  state.counters["wrapper_us"] = median(wrapperTimes) * 1e6;
}

void BM_WrapperOverRawLevel(benchmark::State& state) {
  const Layout layout = LevelLayout();
  RuntimeWorld runtime(layout, int(state.range(0)));
  RawWorld raw(layout, runtime.physics.workers());
  MeasureInPairs(
      state, raw, [&](int step) { raw.Drive(step); }, runtime, [&](int step) { runtime.Drive(step); },
      int(layout.bodies.size()));
}

void BM_WrapperOverRawCharacters(benchmark::State& state) {
  const Layout layout = CharacterLayout(int(state.range(1)));
  RuntimeWorld runtime(layout, int(state.range(0)));
  RawWorld raw(layout, runtime.physics.workers());
  MeasureInPairs(
      state, raw, [&](int step) { raw.DriveAndTurn(step); }, runtime, [&](int step) { runtime.DriveAndTurn(step); },
      int(layout.bodies.size()));
}

// 1, 2 and 4 threads, and the machine's default when it has more cores than that.
std::vector<int> ThreadCounts() {
  std::vector<int> counts = {1, 2, 4};
  const int cores = engine::PhysicsThreadsOfMachine();
  if (cores > counts.back()) counts.push_back(cores);
  return counts;
}

// Wall time: the pool's threads work for the thread that steps.
void Threads(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->UseRealTime();
  for (int threads : ThreadCounts()) b->Arg(threads);
}

void ThreadsAndBodies(benchmark::internal::Benchmark* b) {
  b->ArgNames({"threads", "bodies"})->UseRealTime();
  for (int threads : ThreadCounts())
    for (int bodies : {1000, 4000}) b->Args({threads, bodies});
}

BENCHMARK(BM_RawBulletStep)->Apply(Threads);
BENCHMARK(BM_RawBulletStepAndTriggerTests)->ArgName("threads")->Arg(1);
BENCHMARK(BM_RuntimeStep)->Apply(Threads);
BENCHMARK(BM_RawBulletMtWorldStep);
BENCHMARK(BM_RawCharacterStep)->Apply(ThreadsAndBodies);
BENCHMARK(BM_RuntimeCharacterStep)->Apply(ThreadsAndBodies);
BENCHMARK(BM_WrapperOverRawLevel)->Apply(Threads)->Iterations(600);
BENCHMARK(BM_WrapperOverRawCharacters)->Apply(ThreadsAndBodies)->Iterations(150);

}  // namespace
