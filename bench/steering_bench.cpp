// Steering 1,000 bodies: each frame every body's AxisToVector and TouchToVector sample the
// input and its CharacterMovement turns it and writes its velocity, as the World's Update
// pass runs them. The finger circles its start point, so every body keeps turning.
// BM_PlainLoopBaseline does the same per-body work (the touch vector, the choice of source,
// Movement::SteerStep) over plain arrays, without components: the gap is their cost.
// "per_body" is the time per body per frame; "allocs/frame" must stay 0.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/register_input.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/register_render.hpp"
#include "game/input/axis_to_vector.hpp"
#include "game/input/touch_to_vector.hpp"
#include "game/movement/character_movement.hpp"
#include "game/movement/steering.hpp"
#include "support/alloc_counter.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int kBodies = 1000;
constexpr float kFrameTime = 1.f / 60.f;
constexpr int kWarmUpFrames = 60;
constexpr Vec2 kDragStart{540.f, 960.f};
constexpr float kDragRadius = 200.f;
constexpr float kDragTurnRate = 2.f;  // radians per second of the finger's circle

Vec2 FingerAt(double time) {
  float a = static_cast<float>(time) * kDragTurnRate;
  return kDragStart + kDragRadius * Vec2(std::cos(a), std::sin(a));
}

void Report(benchmark::State& state, uint64_t allocations) {
  state.counters["per_body"] =
      benchmark::Counter(kBodies, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_SteeringFrame(benchmark::State& state) {
  engine::World world;
  engine::InstallInput(world);
  engine::InstallRender(world, ".");  // the screen size
  for (int i = 0; i < kBodies; ++i) {
    engine::Object& body = world.CreateObject("body");
    body.transform().SetPosition({float(i % 40) * 2.f, 1.f, float(i / 40) * 2.f});
    body.AddComponent<engine::RigidBody>();
    body.AddComponent<Input::AxisToVector>();
    body.AddComponent<Input::TouchToVector>();
    body.AddComponent<Movement::CharacterMovement>();
  }
  auto& input = *world.FindSystem<engine::InputSystem>();
  input.FingerDown(0, kDragStart);
  for (int i = 0; i < kWarmUpFrames; ++i) {
    input.FingerMove(0, FingerAt(world.time().time));
    world.Frame(kFrameTime);
  }
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    input.FingerMove(0, FingerAt(world.time().time));
    world.Frame(kFrameTime);
  }
  Report(state, bench::AllocationCount() - before);
}
BENCHMARK(BM_SteeringFrame);

// The same per-body work with the components' state in plain arrays.
struct PlainBody {
  Vec2 axis{0.f};
  Vec2 touch{0.f};
  Vec2 touchStart{kDragStart};
  engine::Quat rotation{1.f, 0.f, 0.f, 0.f};
  Vec3 velocity{0.f};
  bool moving = false;
};

void BM_PlainLoopBaseline(benchmark::State& state) {
  std::vector<PlainBody> bodies(kBodies);
  double time = 0;
  int triggers = 0;
  const engine::TurnLimit turn(kFrameTime * 25.f);
  for (auto _ : state) {
    time += kFrameTime;
    const Vec2 finger = FingerAt(time);
    for (PlainBody& b : bodies) {
      b.touch = engine::Normalise(finger - b.touchStart);
      const Vec2 input = (b.axis.x != 0.f || b.axis.y != 0.f) ? b.axis : b.touch;
      const Movement::SteeringStep step = Movement::SteerStep(b.rotation, input, 6.8f, turn);
      b.rotation = step.look;
      b.velocity = step.velocity;
      if (step.hasInput != b.moving) {
        b.moving = step.hasInput;
        ++triggers;
      }
    }
    benchmark::DoNotOptimize(bodies.data());
  }
  benchmark::DoNotOptimize(triggers);
  Report(state, 0);
}
BENCHMARK(BM_PlainLoopBaseline);

}  // namespace
