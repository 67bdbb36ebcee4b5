// Every shipped level played headless by its win walkthrough, each frame described for the
// renderer as the window does, with every operator new counted: its steady frames (those in
// which nothing happens but the world moving on, bench/support/level_play.hpp) make none.
// A program of its own, since it replaces operator new.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_builder.hpp"
#include "support/alloc_counter.hpp"
#include "support/level_play.hpp"

namespace bench {
void PrintTo(const Level& level, std::ostream* out) { *out << level.name; }
}  // namespace bench

namespace {

class SteadyFramesTest : public ::testing::TestWithParam<bench::Level> {};

TEST_P(SteadyFramesTest, AllocateNothing) {
  const bench::Level& level = GetParam();
  bool won = false;
  bench::SteadyFrames steadiness(bench::EventFrames(level, won));
  ASSERT_TRUE(won) << level.walkthrough << " does not win the level";
  bench::LevelSession run(level);
  app::Session& session = run.session();
  engine::World& world = session.world();
  app::FrameBuilder builder;
  session.Start();
  std::vector<std::pair<int64_t, uint64_t>> allocating;  // frame, allocations
  allocating.reserve(16);
  int frames = 0, steady = 0;
  bench::PlayThrough(session, [&] {
    const uint64_t before = bench::AllocationCount();
    session.RunFrame(bench::kPlayDt);
    const engine::gl::FrameDesc& frame = builder.Build(world, level.width, level.height);
    const uint64_t made = bench::AllocationCount() - before;
    ++frames;
    if (!steadiness.Steady(world, frame)) return;
    ++steady;
    if (made > 0 && allocating.size() < allocating.capacity()) allocating.push_back({world.time().frame, made});
  });
  // Most of a level is steady: else this would check next to nothing.
  EXPECT_GT(steady, frames / 2);
  std::string report;
  for (auto [frame, made] : allocating)
    report += "\n  frame " + std::to_string(frame) + ": " + std::to_string(made) + " allocation(s)";
  EXPECT_TRUE(allocating.empty()) << level.name << ": steady frames allocate" << report
                                  << "\n(HAUNT_ALLOC_STACKS=1 build/bench/frame_bench --benchmark_filter=BM_Level/"
                                  << level.name << "/540 says where)";
}

INSTANTIATE_TEST_SUITE_P(Levels, SteadyFramesTest, ::testing::ValuesIn(bench::ShippedLevels(540, 960)),
                         [](const ::testing::TestParamInfo<bench::Level>& test) { return test.param.name; });

}  // namespace
