#include "engine/physics/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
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

// Each thread starts on a share of its own; a thread held up in its share's first chunk must not
// hold up the rest of that share, which the others take over.
TEST(WorkerPoolTest, OthersTakeOverTheShareOfAThreadThatIsHeldUp) {
  WorkerPool pool(4);
  constexpr int kChunks = 64;
  std::atomic<int> done{0}, heldUp{-1};
  std::atomic<bool> tookOver{false};
  // The bound only keeps a broken pool from hanging the test.
  auto waitFor = [](const auto& condition) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    return condition();
  };
  pool.ParallelFor(kChunks, 1, [&](int, int, int slot) {
    int none = -1;
    if (slot == 0) {
      // The calling thread would otherwise run every chunk before a worker woke.
      waitFor([&] { return heldUp.load() != -1; });
    } else if (heldUp.compare_exchange_strong(none, slot)) {
      // Every other chunk, the rest of this thread's share among them, is done meanwhile.
      tookOver = waitFor([&] { return done.load() == kChunks - 1; });
    }
    done.fetch_add(1);
  });
  EXPECT_EQ(done.load(), kChunks);
  ASSERT_NE(heldUp.load(), -1) << "no worker ran a chunk";
  EXPECT_TRUE(tookOver.load()) << "slot " << heldUp.load() << "'s share waited for it";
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
