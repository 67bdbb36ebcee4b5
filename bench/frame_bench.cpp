// Every level of the scene list played by its win walkthrough as the window plays it, on
// software GL (llvmpipe when there is no GPU), offscreen: World::Frame, FrameBuilder::Build and
// Renderer::Draw, each frame timed to glFinish, at the 540 x 960 window and at the game's
// 1080 x 1920 screen (BM_Level/<scene>/<width>x<height>). One iteration is one whole play, from
// the scene's load to a second of its win screen.
// Reported:
//   load_ms        the scene's start (scene file, templates, objects, navigation mesh) and its
//                  first frame, whose Start calls finish the load;
//   median_ms, worst_ms   over every frame after that one, drawn;
//   steady_allocs  heap allocations (operator new) per steady frame, which must be 0; a
//                  frame is steady when nothing happens in it but the world moving on
//                  (support/level_play.hpp says what does not count); "steady_frames" of "frames";
//   bullet_allocs  the same for the allocations Bullet makes through its own allocator (new
//                  contact pairs, rebuilt bodies).
// HAUNT_ALLOC_STACKS=1 prints where the allocations of steady frames were made.
// The goals: a load of a few milliseconds, a median under 16.7 ms (60 fps) at 540 x 960.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_builder.hpp"
#include "engine/render/gl/gl_context.hpp"
#include "engine/render/gl/renderer.hpp"
#include "support/alloc_counter.hpp"
#include "support/level_play.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct PlayResult {
  double loadMs = 0;
  std::vector<double> frameMs;
  uint64_t steadyAllocations = 0, steadyBulletAllocations = 0;
  int steadyFrames = 0;
};

// The level from its load on, each frame drawn by `draw`.
template <class Draw>
PlayResult Play(const bench::Level& level, std::vector<int64_t> eventFrames, Draw&& draw) {
  const bool stacks = std::getenv("HAUNT_ALLOC_STACKS") != nullptr;
  PlayResult result;
  result.frameMs.reserve(static_cast<size_t>(bench::kMaxPlaySeconds / bench::kPlayDt) + 1);
  bench::LevelSession run(level);
  app::Session& session = run.session();
  engine::World& world = session.world();
  app::FrameBuilder builder;
  bench::SteadyFrames steadiness(std::move(eventFrames));
  const auto loadStart = Clock::now();
  session.Start();
  session.RunFrame(bench::kPlayDt);
  result.loadMs = MsSince(loadStart);
  bench::PlayThrough(session, [&] {
    const int recorded = bench::RecordedStackCount();
    if (stacks) bench::RecordStacks(world.time().frame + 1);
    const uint64_t allocationsBefore = bench::AllocationCount();
    const uint64_t bulletBefore = bench::BulletAllocationCount();
    const auto start = Clock::now();
    session.RunFrame(bench::kPlayDt);
    const engine::gl::FrameDesc& frame = builder.Build(world, level.width, level.height);
    draw(frame);
    result.frameMs.push_back(MsSince(start));
    const uint64_t allocations = bench::AllocationCount() - allocationsBefore;
    const uint64_t bulletAllocations = bench::BulletAllocationCount() - bulletBefore;
    bench::StopRecordingStacks();
    if (!steadiness.Steady(world, frame)) return bench::ForgetStacksFrom(recorded);
    ++result.steadyFrames;
    result.steadyAllocations += allocations;
    result.steadyBulletAllocations += bulletAllocations;
  });
  if (stacks) bench::PrintRecordedStacks(stderr, level.name.c_str());
  return result;
}

void Report(benchmark::State& state, PlayResult& result) {
  std::sort(result.frameMs.begin(), result.frameMs.end());
  state.counters["load_ms"] = result.loadMs;
  state.counters["median_ms"] = result.frameMs[result.frameMs.size() / 2];
  state.counters["worst_ms"] = result.frameMs.back();
  state.counters["frames"] = static_cast<double>(result.frameMs.size());
  state.counters["steady_frames"] = result.steadyFrames;
  const double steady = std::max(result.steadyFrames, 1);
  state.counters["steady_allocs"] = static_cast<double>(result.steadyAllocations) / steady;
  state.counters["bullet_allocs"] = static_cast<double>(result.steadyBulletAllocations) / steady;
}

void Drawn(benchmark::State& state, const bench::Level& level) {
  bool won = false;
  const std::vector<int64_t> eventFrames = bench::EventFrames(level, won);
  if (!won) {
    state.SkipWithError((level.walkthrough.string() + ": the walkthrough does not win the level").c_str());
    return;
  }
  engine::gl::GlContext context;
  if (!context.OpenOffscreen()) {
    state.SkipWithError(context.error().c_str());
    return;
  }
  engine::gl::Renderer renderer;
  if (!renderer.Init()) {
    state.SkipWithError(renderer.error().c_str());
    return;
  }
  for (auto _ : state) {
    PlayResult result = Play(level, eventFrames, [&](const engine::gl::FrameDesc& frame) {
      renderer.Draw(frame, level.width, level.height);
      glFinish();
    });
    Report(state, result);
  }
}

bool RegisterLevels() {
  for (auto [width, height] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
    for (bench::Level& level : bench::ShippedLevels(width, height)) {
      level.name = "BM_Level/" + level.name + "/" + std::to_string(width) + "x" + std::to_string(height);
      benchmark::RegisterBenchmark(level.name.c_str(), Drawn, level)
          ->Iterations(1)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}

const bool kRegistered = RegisterLevels();

}  // namespace
