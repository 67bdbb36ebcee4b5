// Frame cost of the OpenGL renderer on software GL (llvmpipe when there is no GPU), offscreen
// at the game's 1080 x 1920 portrait screen and at the 540 x 960 window: a playground-like
// frame (a floor, 30 boxes, 5 characters, lines, particles, 3D text and UI) against the
// baseline of an empty frame (clear only). The goal is a median under 16.7 ms (60 fps).
// Each frame is timed to glFinish, so it includes the rasteriser's work, and the median and
// worst frame are reported, with "cpu_ms": the processor time of all threads (the rasteriser's
// included) per frame, which says how much work a frame is even on a busy machine.
// "allocs/frame" must stay 0.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/render/gl/gl_context.hpp"
#include "engine/render/gl/renderer.hpp"
#include "support/alloc_counter.hpp"

namespace {

using namespace engine::gl;

// Added to each character's pose time per drawn frame, so the animation advances by the same step
// however long a frame really takes.
constexpr float kDt = 1.f / 60.f;

// Only the difference between two readings is of use. Seconds and nanoseconds are both brought to
// milliseconds: 2 s and 500,000,000 ns give 2500. With several threads busy, the difference can
// exceed the wall time.
double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Keeps the pixels and points beside the frame built from them. The floor's texture holds a raw
// pointer into `checker`, so `checker` must stay alive and unresized for as long as `frame` is
// drawn.
struct Playground {
  FrameDesc frame;
  std::vector<uint8_t> checker;
  std::vector<glm::vec3> rope;
};

// Left-handed view with OpenGL's -1 to 1 depth range, looking down towards +z. The width is cast
// before the division, which would otherwise be an integer one: 1080 / 1920 must give 0.5625, not
// 0.
void AddCamera(FrameDesc& frame, int width, int height) {
  const glm::vec3 eye{0.f, 11.f, -13.f};
  frame.view = glm::lookAtLH(eye, glm::vec3{0.f, 0.f, 3.f}, glm::vec3{0.f, 1.f, 0.f});
  frame.projection = glm::perspectiveLH_NO(glm::radians(60.f), static_cast<float>(width) / height, 0.3f, 1000.f);
  frame.cameraPos = eye;
  frame.clearColor = {0.55f, 0.75f, 0.95f, 1.f};
}

// Appends to the frame's lists without clearing them, so it expects a fresh Playground; a second
// call would double the scene.
void FillPlayground(Playground& p, int width, int height) {
  FrameDesc& f = p.frame;
  AddCamera(f, width, height);
  p.checker.resize(64 * 64 * 4);
  for (int i = 0; i < 64 * 64; ++i) {
    // Squares of 8 x 8 texels: the column and row of the square are added and an even sum is
    // light. Texel 8 gives 1 + 0, dark; texel 520 (column 8, row 8) gives 1 + 1, light.
    const bool light = ((i % 64) / 8 + (i / 64) / 8) % 2 == 0;
    for (int c = 0; c < 3; ++c) p.checker[i * 4 + c] = light ? 230 : 150;
    p.checker[i * 4 + 3] = 255;
  }

  // Built after the resize above, since resizing could move the pixels this pointer refers to.
  MeshDraw floor{MeshKind::Plane,
                 glm::scale(glm::mat4{1.f}, glm::vec3{3.f, 1.f, 3.f}),
                 {0.8f, 0.85f, 0.75f, 1.f},
                 {64, 64, p.checker.data(), 1},
                 false};
  f.meshes.push_back(floor);
  for (int i = 0; i < 30; ++i) {
    // Six boxes to a row, five rows: i = 29 is column 5, row 4, at (9, 0.5, 12).
    const glm::vec3 at{-9.f + static_cast<float>(i % 6) * 3.6f, 0.5f, -4.f + static_cast<float>(i / 6) * 4.f};
    f.meshes.push_back({MeshKind::Box,
                        glm::translate(glm::mat4{1.f}, at),
                        {0.3f + 0.02f * static_cast<float>(i), 0.5f, 0.8f - 0.02f * static_cast<float>(i), 1.f}});
  }
  const char* poses[] = {"walk", "idle", "aim", "dance", "collapse"};
  for (int i = 0; i < 5; ++i) {
    const glm::mat4 model = glm::translate(glm::mat4{1.f}, {-6.f + 3.f * static_cast<float>(i), 0.f, 1.f});
    // glm::rotate multiplies on the right, so the half turn applies before the translation and
    // each character turns on its own spot.
    f.characters.push_back(
        {glm::rotate(model, glm::radians(180.f), {0.f, 1.f, 0.f}), {0.9f, 0.3f, 0.2f, 1.f}, poses[i], 0.f});
  }
  p.rope = {{-8.f, 0.2f, 9.f}, {-3.f, 2.f, 9.f}, {3.f, 2.f, 9.f}, {8.f, 0.2f, 9.f}};
  f.lines.push_back({p.rope, 0.2f, {1.f, 0.2f, 0.2f, 1.f}});
  for (int i = 0; i < 40; ++i) {
    f.particles.push_back({{-4.f + 0.2f * static_cast<float>(i), 1.5f, 4.f}, 0.3f, {1.f, 0.8f, 0.2f, 0.8f}});
  }
  f.texts.push_back({"00:42", glm::translate(glm::mat4{1.f}, {0.f, 3.f, 10.f}), 1.5f, {1.f, 1.f, 1.f, 1.f}});
  // UI rectangles are fractions of the screen, so both sizes get the same layout: the coins panel
  // is 432 wide at 1080 and 216 at 540. The first two texts repeat the rectangle of the quad
  // before them; change both together.
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  f.ui.push_back(UiQuad{w * 0.04f, h * 0.9f, w * 0.4f, h * 0.07f, 0.f, {0.f, 0.f, 0.f, 0.5f}});
  f.ui.push_back(UiText{"Coins 300",
                        w * 0.04f,
                        h * 0.9f,
                        w * 0.4f,
                        h * 0.07f,
                        h * 0.035f,
                        {1.f, 1.f, 0.5f, 1.f},
                        TextAlign::MiddleCenter});
  f.ui.push_back(UiQuad{w * 0.2f, h * 0.05f, w * 0.6f, h * 0.08f, 0.f, {0.2f, 0.7f, 0.3f, 1.f}});
  f.ui.push_back(UiText{"NEXT LEVEL",
                        w * 0.2f,
                        h * 0.05f,
                        w * 0.6f,
                        h * 0.08f,
                        h * 0.04f,
                        {1.f, 1.f, 1.f, 1.f},
                        TextAlign::MiddleCenter});
  f.ui.push_back(
      UiText{"Level 3", 0.f, h * 0.8f, w, h * 0.05f, h * 0.03f, {0.f, 0.f, 0.f, 1.f}, TextAlign::MiddleCenter});
}

// Takes the width and height from the benchmark's arguments. If the context or the renderer fails
// to open, the run is marked as an error and returns before the timing loop.
void RunFrames(benchmark::State& state, bool playground) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  GlContext context;
  if (!context.OpenOffscreen()) {
    state.SkipWithError(context.error().c_str());
    return;
  }
  {
    // Declared after the context and in an inner block, so it is destroyed while the context still
    // exists.
    Renderer renderer;
    if (!renderer.Init()) {
      state.SkipWithError(renderer.error().c_str());
      return;
    }
    Playground p;
    if (playground) {
      FillPlayground(p, width, height);
    } else {
      AddCamera(p.frame, width, height);
    }
    auto drawOne = [&] {
      for (CharacterDraw& character : p.frame.characters) character.poseTime += kDt;
      renderer.Draw(p.frame, width, height);
      glFinish();
    };
    for (int i = 0; i < 10; ++i) drawOne();  // past the first uploads and buffer growth

    std::vector<double> frameMs;
    // Reserved before the allocation count is read: up to 100,000 samples fit without the vector
    // growing, which would otherwise show up in "allocs/frame".
    frameMs.reserve(100000);
    const uint64_t allocationsBefore = bench::AllocationCount();
    const double cpuBefore = ProcessCpuMs();
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      drawOne();
      frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations()));
    // Read before the sort below, so that the sort's work is not charged to the frames.
    state.counters["cpu_ms"] = (ProcessCpuMs() - cpuBefore) / static_cast<double>(state.iterations());
    std::sort(frameMs.begin(), frameMs.end());
    // With an even number of samples this takes the upper of the middle two: index 2 of 4.
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["worst_ms"] = frameMs.back();
    state.counters["median_fps"] = 1000.0 / frameMs[frameMs.size() / 2];
  }
}

void BM_EmptyFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_PlaygroundFrame(benchmark::State& state) { RunFrames(state, true); }

// Args are width, then height, as RunFrames reads them. UseRealTime bases the iteration count on
// wall time, because the main thread's own processor time would miss work done on the rasteriser's
// threads.
BENCHMARK(BM_EmptyFrame)->Args({1080, 1920})->Args({540, 960})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaygroundFrame)->Args({1080, 1920})->Args({540, 960})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
