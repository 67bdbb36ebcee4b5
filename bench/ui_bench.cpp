// Frame cost of touch sampling and UI presses, against the same frame with no UI objects.
// "allocs/frame" must stay 0: frame code allocates nothing in steady state.
#include <benchmark/benchmark.h>

#include "engine/core/world.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/register_input.hpp"
#include "engine/render/register_render.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/register_ui.hpp"
#include "engine/ui/text_label.hpp"
#include "engine/ui/ui_rect.hpp"
#include "support/alloc_counter.hpp"

namespace {

constexpr float kDt = 1.f / 60.f;

// `count` buttons with labels, in a column of rows across the screen.
void AddButtons(engine::World& world, int count, int& clicks) {
  for (int i = 0; i < count; ++i) {
    engine::Object& o = world.CreateObject("button");
    engine::UiRect& rect = o.AddComponent<engine::UiRect>();
    rect.SetAnchor({0.5f, 0.f});
    rect.SetPosition({0.f, 20.f + 18.f * static_cast<float>(i)});
    rect.SetSize({800.f, 16.f});
    o.AddComponent<engine::Image>();
    o.AddComponent<engine::Button>().AddListener([&clicks] { ++clicks; });
    engine::Object& label = world.CreateObject("label", &o.transform());
    label.AddComponent<engine::TextLabel>().SetText("level");
  }
}

// Each frame one finger drags; every tenth frame a second finger taps a button.
void RunFrames(benchmark::State& state, int buttons) {
  engine::World world;
  engine::InstallRender(world, "assets");
  engine::InputSystem& input = engine::InstallInput(world);
  engine::InstallUi(world);
  int clicks = 0;
  AddButtons(world, buttons, clicks);
  input.FingerDown(0, {540.f, 960.f});

  int frame = 0;
  auto step = [&] {
    input.FingerMove(0, {540.f + static_cast<float>(frame % 100), 960.f});
    if (frame % 10 == 0) input.FingerDown(1, {540.f, 28.f});
    if (frame % 10 == 5) input.FingerUp(1, {540.f, 28.f});
    world.Frame(kDt);
    ++frame;
  };
  for (int i = 0; i < 120; ++i) step();  // past the first lists filling up

  uint64_t allocationsBefore = bench::AllocationCount();
  for (auto _ : state) step();
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(bench::AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations()));
  if (buttons > 0 && clicks == 0) state.SkipWithError("no button was clicked");
}

void BM_InputNoUi(benchmark::State& state) { RunFrames(state, 0); }
void BM_InputOverButtons(benchmark::State& state) { RunFrames(state, static_cast<int>(state.range(0))); }

BENCHMARK(BM_InputNoUi);
BENCHMARK(BM_InputOverButtons)->Arg(20)->Arg(100);

}  // namespace
