#pragma once
// Loops over thousands of objects scattered on the heap wait on memory more than they compute:
// these ask for the memory of the items a little ahead while the current one is visited.
#include <cstddef>
#include <cstdint>

namespace engine {

inline void Prefetch(const void* address) { __builtin_prefetch(address); }

// Every cache line of an object that spans several (a physics body does about a dozen).
template <class T>
void PrefetchWhole(const T* object) {
  constexpr size_t kCacheLine = 64;
  const char* bytes = reinterpret_cast<const char*>(object);
  for (size_t at = 0; at < sizeof(T); at += kCacheLine) Prefetch(bytes + at);
  Prefetch(bytes + sizeof(T) - 1);  // its last line, when it does not start on a line
}

// Every cache line from the first byte of `first` to the last of `last`, two fields of one object:
// the fields a loop reads, without the lines of the object it does not.
template <class First, class Last>
void PrefetchFields(const First& first, const Last& last) {
  constexpr uintptr_t kCacheLine = 64;
  const uintptr_t end = reinterpret_cast<uintptr_t>(&last) + sizeof(Last);
  for (uintptr_t at = reinterpret_cast<uintptr_t>(&first) & ~(kCacheLine - 1); at < end; at += kCacheLine)
    Prefetch(reinterpret_cast<const void*>(at));
}

// Calls visit(i) for i in [0, count). farAhead(j) is called for the item kAhead places on, to
// ask for its memory, and nearAhead(j) halfway there, once that has had time to arrive, to ask
// for what visiting the item will touch beyond it.
template <class Far, class Near, class Visit>
void VisitPrefetching(size_t count, const Far& farAhead, const Near& nearAhead, const Visit& visit) {
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) farAhead(i + kAhead);
    if (i + kAhead / 2 < count) nearAhead(i + kAhead / 2);
    visit(i);
  }
}

}  // namespace engine
