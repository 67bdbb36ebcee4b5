#include "engine/physics/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace engine::testing {
namespace {

// Back-to-back loops of alternating sizes: a worker still finishing one loop's last claim
// must not take a chunk of the next, which would run that chunk twice (or end a loop early).
TEST(WorkerPoolTest, BackToBackLoopsRunEveryIndexExactlyOnce) {
  WorkerPool pool(4);
  constexpr int kMost = 64 * 4;
  std::vector<std::atomic<int>> runs(kMost);
  for (int loop = 0; loop < 20000; ++loop) {
    const int count = loop % 2 ? 3 * 4 : kMost;
    pool.ParallelFor(count, 4, [&](int begin, int end, int) {
      for (int i = begin; i < end; ++i) runs[size_t(i)].fetch_add(1, std::memory_order_relaxed);
    });
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(runs[size_t(i)].exchange(0, std::memory_order_relaxed), 1) << "loop " << loop << ", index " << i;
    }
  }
}

// A loop under its sharing minimum is one chunk on the calling thread; at the minimum it is
// cut into chunks of the grain again.
TEST(WorkerPoolTest, ALoopUnderItsSharingMinimumRunsWholeOnTheCallingThread) {
  WorkerPool pool(4);
  struct Case {
    int count;
    int chunks;
  };
  for (Case c : {Case{63, 1}, Case{64, 16}}) {
    std::atomic<int> chunks{0}, elsewhere{0};
    pool.ParallelFor(c.count, 4, 64, [&](int, int, int slot) {
      chunks.fetch_add(1, std::memory_order_relaxed);
      if (slot != 0) elsewhere.fetch_add(1, std::memory_order_relaxed);
    });
    EXPECT_EQ(chunks.load(), c.chunks) << c.count << " items";
    if (c.chunks == 1) {
      EXPECT_EQ(elsewhere.load(), 0) << c.count << " items";
    }
  }
}

}  // namespace
}  // namespace engine::testing
