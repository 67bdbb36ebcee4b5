#pragma once
// Counts heap allocations made through operator new (and, apart, through Bullet's allocator),
// so benchmarks can report how many a steady-state frame makes, and, to find where they come
// from, can record the call stacks of the first few.
#include <cstdint>
#include <cstdio>

namespace bench {

uint64_t AllocationCount();
// Allocations Bullet makes through its own allocator (not operator new), counted apart.
uint64_t BulletAllocationCount();

// Records the call stack of every allocation from now until StopRecordingStacks, up to
// kMaxRecordedStacks in all (the rest are only counted); each stack is marked with `label`
// (a frame number, say). Recording is off until this is called and costs nothing then.
inline constexpr int kMaxRecordedStacks = 512;
void RecordStacks(int64_t label);
void StopRecordingStacks();
// How many allocations have been recorded (or were past the limit) so far; ForgetStacksFrom
// drops those after the first `count`, for a frame that turned out not to be of interest.
int RecordedStackCount();
void ForgetStacksFrom(int count);
// The stacks recorded so far, named by function and source line (through addr2line), to
// `out`, each headed by `heading` and its label; then forgets them.
void PrintRecordedStacks(std::FILE* out, const char* heading);

}  // namespace bench
