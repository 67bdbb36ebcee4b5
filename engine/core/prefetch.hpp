#pragma once
// Loops over thousands of objects scattered on the heap wait on memory more than they compute:
// these ask for the memory of the items a little ahead while the current one is visited.
#include <cstddef>

namespace engine {

inline void Prefetch(const void* address) { __builtin_prefetch(address); }

// Calls visit(*items[i]) for i in [0, count). The item kAhead places on is asked for, and
// prefetchNear(*items[i]) is called halfway there, once the item has had time to arrive, to ask
// for what visiting it will touch beyond the item itself.
template <class Items, class Near, class Visit>
void VisitPrefetching(const Items& items, size_t count, const Near& prefetchNear, const Visit& visit) {
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) Prefetch(&*items[i + kAhead]);
    if (i + kAhead / 2 < count) prefetchNear(*items[i + kAhead / 2]);
    visit(*items[i]);
  }
}

}  // namespace engine
