// The runtime core's own costs: dispatching Update, the timer library, allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/world.hpp"
#include "support/alloc_counter.hpp"

namespace {

constexpr int kComponents = 10000;

// The same small piece of work for the component and for the plain loop.
struct Spinner {
  engine::Vec3 position{0.f};
  engine::Vec3 velocity{0.01f, 0.f, 0.02f};
  void Step(float dt) {
    position += velocity * dt;
    velocity = engine::RotateTowards(velocity, engine::Vec3(1, 0, 0), dt);
  }
};

// Runs the same Step as the plain loop, so the two differ by what World::Frame adds. It also
// serves as the owner of the timers below, whose frames therefore include one Update.
class SpinnerComponent final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Bench.Spinner";
  void Update() override { spinner.Step(world().time().deltaTime); }
  Spinner spinner;
};

void BM_UpdateDispatch(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < kComponents; ++i) world.CreateObject("o").AddComponent<SpinnerComponent>();
  // One frame runs untimed, so the first-frame work of the new components is not measured.
  world.Frame(1.f / 60.f);
  uint64_t allocations = 0;
  for (auto _ : state) {
    // Counted around the frame alone, so allocations between iterations are left out.
    uint64_t before = bench::AllocationCount();
    world.Frame(1.f / 60.f);
    allocations += bench::AllocationCount() - before;
  }
  // Inverted rate, in seconds: 100 frames of 10,000 components in 10 ms are 100 million updates a
  // second, so 10 ns each.
  state.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(state.iterations()) * kComponents,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UpdateDispatch)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopBaseline(benchmark::State& state) {
  // Heap-allocated one by one, as components are, so the comparison is about dispatch.
  std::vector<std::unique_ptr<Spinner>> spinners;
  for (int i = 0; i < kComponents; ++i) spinners.push_back(std::make_unique<Spinner>());
  for (auto _ : state) {
    for (auto& s : spinners) s->Step(1.f / 60.f);
    // Makes the compiler treat memory as read here, so it cannot drop the steps' writes as unused.
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(state.iterations()) * kComponents,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainLoopBaseline)->Unit(benchmark::kMicrosecond);

void BM_TimerStartStop(benchmark::State& state) {
  engine::World world;
  auto& owner = world.CreateObject("owner").AddComponent<SpinnerComponent>();
  for (auto _ : state) {
    // No frame runs in this benchmark, so the callback is never reached: the time is that of
    // making a timer and stopping it.
    engine::Subscription s = world.scheduler().After(1.0, &owner, [] {});
    s.Stop();
  }
}
BENCHMARK(BM_TimerStartStop);

// A frame of the scheduler with `pending` timers of which none is due.
void BM_FrameWithPendingTimers(benchmark::State& state) {
  engine::World world;
  auto& owner = world.CreateObject("owner").AddComponent<SpinnerComponent>();
  // Due times start a million seconds ahead and lie a second apart. At 1/60 s a frame the first is
  // 60 million frames away, so the callbacks stay idle, and comparing 1000 with 100000 timers
  // shows whether waiting ones cost anything.
  for (int64_t i = 0; i < state.range(0); ++i) world.scheduler().After(1e6 + static_cast<double>(i), &owner, [] {});
  uint64_t allocations = 0;
  for (auto _ : state) {
    uint64_t before = bench::AllocationCount();
    world.Frame(1.f / 60.f);
    allocations += bench::AllocationCount() - before;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWithPendingTimers)->Arg(1000)->Arg(100000)->Unit(benchmark::kNanosecond);

// Every-frame streams and repeating timers in a steady frame: the timer library's hot path.
void BM_SteadyFrameWithStreams(benchmark::State& state) {
  engine::World world;
  auto& owner = world.CreateObject("owner").AddComponent<SpinnerComponent>();
  int ticks = 0;
  for (int i = 0; i < 1000; ++i) {
    world.scheduler().EveryFrame(&owner, [&ticks] { ++ticks; });
    // A period of 0.05 s is three frames at 1/60 s, so three frames make about 4000 calls: 3000
    // from the streams and 1000 from these timers, which were started together and so fall due
    // together.
    world.scheduler().Every(0.05, &owner, [&ticks] { ++ticks; });
  }
  // Ten frames are a sixth of a second, long enough for the repeating timers to come round about
  // three times before allocations are counted.
  for (int i = 0; i < 10; ++i) world.Frame(1.f / 60.f);
  uint64_t allocations = 0;
  for (auto _ : state) {
    uint64_t before = bench::AllocationCount();
    world.Frame(1.f / 60.f);
    allocations += bench::AllocationCount() - before;
  }
  // Uses the total, so the compiler must keep the callbacks' increments.
  benchmark::DoNotOptimize(ticks);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyFrameWithStreams)->Unit(benchmark::kMicrosecond);

}  // namespace
