// A frame of the playground as the window plays it, on software GL (llvmpipe when there is no
// GPU), offscreen at the game's 1080 x 1920 screen: World::Frame, FrameBuilder::Build and
// Renderer::Draw, timed to glFinish. The walkthrough plays the level through its win screen,
// 8 s at 60 fps, so every iteration is a frame of real play. BM_PlaygroundWorldOnly is the
// baseline: the same frames with no drawing. Reported: the median and worst frame, and
// "build_allocs", the heap allocations made while describing the level's 480 frames. Steady
// frames make none: the few counted come on frames where something first appears (the scene's
// first frame, the capture effect, the win screen), whose materials load on first use and
// whose items grow the buffers once.
// The goal is a median under 16.7 ms (60 fps).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_builder.hpp"
#include "app/session.hpp"
#include "engine/render/gl/gl_context.hpp"
#include "engine/render/gl/renderer.hpp"
#include "support/alloc_counter.hpp"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr float kDt = 1.f / 60.f;
constexpr int kFrames = 480;

// The playground with its walkthrough, on progress of its own in a folder of its own.
class Playground {
 public:
  Playground() : data_(MakeFolder()), session_(OptionsFor(data_)) { session_.Start(); }
  ~Playground() {
    std::error_code ignored;
    std::filesystem::remove_all(data_, ignored);
  }
  app::Session& session() { return session_; }

 private:
  static std::filesystem::path MakeFolder() {
    auto dir = std::filesystem::temp_directory_path() / ("haunt_frame_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
  }
  static app::Options OptionsFor(const std::filesystem::path& data) {
    app::Options o;
    o.headless = true;
    o.scene =
        (app::FindAssets(std::nullopt).parent_path() / "tests" / "fixtures" / "scenes" / "playground.json").string();
    o.dataDir = data.string();
    o.input = (app::FindAssets(std::nullopt).parent_path() / "tests" / "fixtures" / "walkthroughs" / "playground.json")
                  .string();
    return o;
  }

  std::filesystem::path data_;
  app::Session session_;
};

void Report(benchmark::State& state, std::vector<double>& frameMs, uint64_t buildAllocations) {
  std::sort(frameMs.begin(), frameMs.end());
  state.counters["median_ms"] = frameMs[frameMs.size() / 2];
  state.counters["worst_ms"] = frameMs.back();
  state.counters["median_fps"] = 1000.0 / frameMs[frameMs.size() / 2];
  state.counters["build_allocs"] = static_cast<double>(buildAllocations);
}

// Runs the level's frames; `draw` (nothing, for the baseline) draws each one.
template <class Draw>
void RunFrames(benchmark::State& state, Draw&& draw) {
  Playground playground;
  app::Session& session = playground.session();
  app::FrameBuilder builder;
  std::vector<double> frameMs;
  frameMs.reserve(kFrames);
  uint64_t buildAllocations = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    session.RunFrame(kDt);
    const uint64_t before = bench::AllocationCount();
    const engine::gl::FrameDesc& frame = builder.Build(session.world(), kWidth, kHeight);
    buildAllocations += bench::AllocationCount() - before;
    draw(frame);
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  Report(state, frameMs, buildAllocations);
}

void BM_PlaygroundWorldOnly(benchmark::State& state) {
  RunFrames(state, [](const engine::gl::FrameDesc&) {});
}

void BM_PlaygroundFrame(benchmark::State& state) {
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
  RunFrames(state, [&](const engine::gl::FrameDesc& frame) {
    renderer.Draw(frame, kWidth, kHeight);
    glFinish();
  });
}

BENCHMARK(BM_PlaygroundWorldOnly)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaygroundFrame)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
