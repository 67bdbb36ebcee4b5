// A frame of a level as the window plays it, on software GL (llvmpipe when there is no GPU),
// offscreen: World::Frame, FrameBuilder::Build and Renderer::Draw, timed to glFinish. Each level
// of the scene list plays its win walkthrough at 540 x 960 (BM_Level/<scene>), and the
// playground fixture at the game's 1080 x 1920 screen (BM_Playground); every iteration is a
// frame of real play. BM_PlaygroundWorldOnly is the baseline: the same frames with no drawing.
// Reported: "load_ms", the session start (scene file, templates, navigation mesh, services);
// the median and worst frame; and "build_allocs", the heap allocations made while describing
// the frames. Steady frames make none: the few counted come on frames where something first
// appears (the scene's first frame, a capture effect, the win screen), whose materials load on
// first use and whose items grow the buffers once.
// The goal is a median under 16.7 ms (60 fps) and a load of a few milliseconds.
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
#include "engine/scene/scene_list.hpp"
#include "game/gameplay/progress.hpp"
#include "support/alloc_counter.hpp"

namespace {

constexpr float kDt = 1.f / 60.f;

struct Level {
  std::filesystem::path scene, walkthrough;
  int width, height, frames;
};

// A level with its walkthrough, on progress of its own in a folder of its own.
class LevelSession {
 public:
  explicit LevelSession(const Level& level) : data_(MakeFolder()), session_(OptionsFor(level, data_)) {
    session_.Start();
  }
  ~LevelSession() {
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
  static app::Options OptionsFor(const Level& level, const std::filesystem::path& data) {
    app::Options o;
    o.headless = true;
    o.scene = level.scene.string();
    o.dataDir = data.string();
    o.input = level.walkthrough.string();
    o.width = level.width;
    o.height = level.height;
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
void RunFrames(benchmark::State& state, const Level& level, Draw&& draw) {
  const auto loadStart = std::chrono::steady_clock::now();
  LevelSession run(level);
  state.counters["load_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
  app::Session& session = run.session();
  app::FrameBuilder builder;
  std::vector<double> frameMs;
  frameMs.reserve(static_cast<size_t>(level.frames));
  uint64_t buildAllocations = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    session.RunFrame(kDt);
    const uint64_t before = bench::AllocationCount();
    const engine::gl::FrameDesc& frame = builder.Build(session.world(), level.width, level.height);
    buildAllocations += bench::AllocationCount() - before;
    draw(frame);
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  Report(state, frameMs, buildAllocations);
}

void WorldOnly(benchmark::State& state, const Level& level) {
  RunFrames(state, level, [](const engine::gl::FrameDesc&) {});
}

void Drawn(benchmark::State& state, const Level& level) {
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
  RunFrames(state, level, [&](const engine::gl::FrameDesc& frame) {
    renderer.Draw(frame, level.width, level.height);
    glFinish();
  });
}

void Register(const std::string& name, void (*run)(benchmark::State&, const Level&), const Level& level) {
  benchmark::RegisterBenchmark(name.c_str(), run, level)
      ->Iterations(level.frames)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

// The playground at the game's full screen, then every level of the list at 540 x 960 for 20 s
// of its win walkthrough.
bool RegisterLevels() {
  const std::filesystem::path assets = app::FindAssets(std::nullopt);
  const std::filesystem::path fixtures = assets.parent_path() / "tests" / "fixtures";
  const Level playground{fixtures / "scenes" / "playground.json", fixtures / "walkthroughs" / "playground.json", 1080,
                         1920, 480};
  Register("BM_PlaygroundWorldOnly", WorldOnly, playground);
  Register("BM_Playground", Drawn, playground);
  const engine::SceneList scenes = engine::SceneList::Load(assets / "scenes" / "scenes.json");
  for (int i = Gameplay::kFirstLevelIndex; i < scenes.count(); ++i) {
    const std::string stem = scenes.at(i).file.stem().string();
    Register("BM_Level/" + stem, Drawn,
             Level{scenes.at(i).file, assets / "walkthroughs" / (stem + ".json"), 540, 960, 1200});
  }
  return true;
}

const bool kRegistered = RegisterLevels();

}  // namespace
