#pragma once
// Loops over thousands of objects scattered on the heap wait on memory more than they compute:
// these ask for the memory of the items a little ahead while the current one is visited.
#include <cstddef>

namespace engine {

constexpr size_t kCacheLine = 64;

inline void Prefetch(const void* address) { __builtin_prefetch(address); }

// Every cache line holding the first `bytes` bytes of an object. The heap places objects 16 bytes
// apart, not on lines, so those bytes may reach one line further than their count of lines.
inline void PrefetchBytes(const void* object, size_t bytes) {
  const char* first = static_cast<const char*>(object);
  for (size_t offset = 0; offset < bytes; offset += kCacheLine) Prefetch(first + offset);
  Prefetch(first + bytes - 1);
}

// Every cache line of an object that spans several (a physics body does about a dozen).
template <class T>
void PrefetchWhole(const T* object) {
  PrefetchBytes(object, sizeof(T));
}

// The cache lines from the first byte of `first` to the last of `last`, two fields of one object
// at most 129 bytes apart (three points no more than a line apart touch every line between):
// the fields a loop reads, without the lines of the object it does not.
template <class First, class Last>
void PrefetchFields(const First& first, const Last& last) {
  const char* from = reinterpret_cast<const char*>(&first);
  const char* to = reinterpret_cast<const char*>(&last) + sizeof(Last) - 1;
  Prefetch(from);
  Prefetch(from + (to - from) / 2);
  Prefetch(to);
}

// Calls visit(i) for i in [0, count). farAhead(j) is called for the item kAhead places on, to
// ask for its memory, nearAhead(j) halfway there, once that has had time to arrive, to ask for
// what visiting the item will touch beyond it, and nearestAhead(j) a quarter of the way, for what
// that in turn points to. Loops whose visits take less time than memory takes to come ask further
// ahead.
template <size_t kAhead = 8, class Far, class Near, class Nearest, class Visit>
void VisitPrefetching(size_t count, const Far& farAhead, const Near& nearAhead, const Nearest& nearestAhead,
                      const Visit& visit) {
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) farAhead(i + kAhead);
    if (i + kAhead / 2 < count) nearAhead(i + kAhead / 2);
    if (i + kAhead / 4 < count) nearestAhead(i + kAhead / 4);
    visit(i);
  }
}

template <size_t kAhead = 8, class Far, class Near, class Visit>
void VisitPrefetching(size_t count, const Far& farAhead, const Near& nearAhead, const Visit& visit) {
  VisitPrefetching<kAhead>(
      count, farAhead, nearAhead, [](size_t) {}, visit);
}

}  // namespace engine
