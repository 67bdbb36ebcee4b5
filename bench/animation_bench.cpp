// Frame cost of animators and particle emitters, against a frame of the same objects bare.
// BM_FrameAnimators sets one animator's trigger a frame; BM_FrameAnimatorsSteady sets none,
// the usual frame of a level whose characters keep doing what they do. "per_object" is the
// frame time per object; "allocs/frame" must stay 0: frame code allocates nothing in steady state.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/animation/animation_system.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/register_animation.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/effects/register_effects.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "support/alloc_counter.hpp"

namespace {

constexpr float kDt = 1.f / 60.f;
// Two folders up from the path this source was compiled under, so the source tree must still be
// there at run time.
const std::filesystem::path kAssets = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";

enum class Load { Bare, Animators, SteadyAnimators, Emitters, CollidingEmitters };

// All loads install the same three systems, Bare included, so a bare frame carries their fixed
// cost too and the comparison is about the components.
void Populate(engine::World& world, Load load, int count) {
  auto& animation = engine::InstallAnimation(world, kAssets);
  engine::InstallPhysics(world);
  engine::InstallEffects(world);
  // The floor goes in before the emitters and lies one unit below them; 20 bodies stand at x 0 to
  // 19, well within its width of 200.
  if (load == Load::CollidingEmitters) {
    engine::Object& floor = world.CreateObject("floor");
    floor.transform().SetPosition({0.f, -1.f, 0.f});
    floor.AddComponent<engine::BoxCollider>().SetSize({200.f, 0.2f, 200.f});
  }
  for (int i = 0; i < count; ++i) {
    engine::Object& o = world.CreateObject("body");
    o.transform().SetPosition({static_cast<float>(i), 0.f, 0.f});
    if (load == Load::Animators || load == Load::SteadyAnimators)
      o.AddComponent<engine::Animator>().SetController(animation.Controller("Character"));
    if (load == Load::Emitters || load == Load::CollidingEmitters) {
      engine::ParticleEmitter& e = o.AddComponent<engine::ParticleEmitter>();
      e.settings().rate = 50.f;
      e.settings().lifetime = 1.f;
      e.settings().gravity = 1.f;
      e.settings().collision = load == Load::CollidingEmitters;
      e.Play();
    }
  }
}

// Everything before the range-for is untimed: the world is filled, the animators are looked up and
// the warm-up frames run, so that only World::Frame and the odd trigger are measured.
void RunFrames(benchmark::State& state, Load load) {
  engine::World world;
  int count = static_cast<int>(state.range(0));
  Populate(world, load, count);
  const int move = engine::Animator::StringToHash("Move");
  std::vector<engine::Animator*> animators;
  // Left empty for the other loads, which is how the timed loop knows to set no trigger.
  if (load == Load::Animators) animators = world.FindComponents<engine::Animator>();
  for (int i = 0; i < 120; ++i) world.Frame(kDt);  // past the first pools and lists filling up

  // Read after the warm-up, so allocations made while setting up stay out of the count.
  uint64_t allocationsBefore = bench::AllocationCount();
  size_t next = 0;
  for (auto _ : state) {
    // Takes the animators in turn: with 100 of them, frame 0 and frame 100 both trigger animator
    // 0. The cost of setting triggers is one call a frame whatever the object count.
    if (!animators.empty()) animators[next++ % animators.size()]->SetTrigger(move);
    world.Frame(kDt);
  }
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(bench::AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations()));
  // The flags multiply the count by the iterations, divide by the time and invert: 1000 objects
  // over 1000 frames in 2 s give 500,000 a second, so 2 microseconds per object.
  state.counters["per_object"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameBare(benchmark::State& state) { RunFrames(state, Load::Bare); }
void BM_FrameAnimators(benchmark::State& state) { RunFrames(state, Load::Animators); }
void BM_FrameAnimatorsSteady(benchmark::State& state) { RunFrames(state, Load::SteadyAnimators); }
void BM_FrameEmitters(benchmark::State& state) { RunFrames(state, Load::Emitters); }
void BM_FrameCollidingEmitters(benchmark::State& state) { RunFrames(state, Load::CollidingEmitters); }

BENCHMARK(BM_FrameBare)->Arg(100)->Arg(1000);
BENCHMARK(BM_FrameAnimators)->Arg(100)->Arg(1000);
BENCHMARK(BM_FrameAnimatorsSteady)->Arg(1000);
BENCHMARK(BM_FrameEmitters)->Arg(20);
BENCHMARK(BM_FrameCollidingEmitters)->Arg(20);

}  // namespace
