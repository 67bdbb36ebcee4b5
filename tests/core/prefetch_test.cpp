#include "engine/core/prefetch.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// The asks ahead read items' pointers to find what to ask for: each must name an item that
// exists, and come before that item's visit, at the distance the loop was given.
TEST(VisitPrefetchingTest, AsksOnlyForItemsStillToComeAndVisitsEachOnceInOrder) {
  constexpr size_t kAhead = 8;
  constexpr size_t kDistances[] = {kAhead, kAhead / 2, kAhead / 4};  // far, near, nearest
  for (size_t count : {0u, 1u, 2u, 3u, 5u, 8u, 9u, 40u}) {
    SCOPED_TRACE(count);
    std::vector<size_t> visited;
    std::vector<size_t> asked[3];
    auto ask = [&](size_t stage) {
      return [&, stage](size_t j) {
        ASSERT_LT(j, count);
        EXPECT_EQ(j, visited.size() + kDistances[stage]);
        asked[stage].push_back(j);
      };
    };
    VisitPrefetching<kAhead>(count, ask(0), ask(1), ask(2), [&](size_t i) { visited.push_back(i); });
    ASSERT_EQ(visited.size(), count);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(visited[i], i);
    // Each stage asks once for every item past its distance.
    for (size_t stage = 0; stage < 3; ++stage)
      EXPECT_EQ(asked[stage].size(), count > kDistances[stage] ? count - kDistances[stage] : 0);
  }
}

}  // namespace
}  // namespace engine
