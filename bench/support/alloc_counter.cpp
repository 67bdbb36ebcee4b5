#include "support/alloc_counter.hpp"

#include <LinearMath/btAlignedAllocator.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gBulletAllocations{0};

// The stacks live in fixed storage: they are taken inside operator new, which must not allocate.
constexpr int kStackDepth = 28;
struct RecordedStack {
  int64_t label = 0;
  int depth = 0;
  void* frames[kStackDepth];
};
RecordedStack gStacks[bench::kMaxRecordedStacks];
std::atomic<int> gStacksClaimed{0};
std::atomic<bool> gRecording{false};
std::atomic<int64_t> gLabel{0};
// backtrace() may allocate the first time it runs; an allocation it makes is not recorded.
thread_local bool tInsideRecord = false;

void RecordStack() {
  if (tInsideRecord) return;
  const int slot = gStacksClaimed.fetch_add(1, std::memory_order_relaxed);
  if (slot >= bench::kMaxRecordedStacks) return;
  tInsideRecord = true;
  RecordedStack& stack = gStacks[slot];
  stack.label = gLabel.load(std::memory_order_relaxed);
  stack.depth = backtrace(stack.frames, kStackDepth);
  tInsideRecord = false;
}

void* Counted(std::atomic<uint64_t>& counter, std::size_t size) {
  counter.fetch_add(1, std::memory_order_relaxed);
  if (gRecording.load(std::memory_order_relaxed)) RecordStack();
  return std::malloc(size ? size : 1);
}

void* CountedAllocation(std::size_t size) { return Counted(gAllocations, size); }

// Bullet allocates its bodies, shapes, pair caches and arrays through its own allocator.
void* BulletAllocation(size_t size) { return Counted(gBulletAllocations, size); }
void BulletFree(void* p) { std::free(p); }
const bool kBulletCounted = (btAlignedAllocSetCustom(BulletAllocation, BulletFree), true);

// ---- naming the recorded frames

// A code address as a file (the executable or a shared library) and an offset into it.
struct CodeAddress {
  std::string file;
  uintptr_t offset = 0;
  auto operator<=>(const CodeAddress&) const = default;
};

CodeAddress Locate(void* returnAddress) {
  // A return address points past its call; one byte back is the call's own line.
  const auto pc = reinterpret_cast<uintptr_t>(returnAddress) - 1;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(pc), &info) == 0 || info.dli_fname == nullptr) return {"", pc};
  const bool isExecutable = info.dli_fname[0] == '\0';
  return {isExecutable ? "/proc/self/exe" : info.dli_fname, pc - reinterpret_cast<uintptr_t>(info.dli_fbase)};
}

std::string Hex(uintptr_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%zx", static_cast<size_t>(value));
  return text;
}

// "function at file:line" for each address, with " (inlined by) ..." lines for the calls
// inlined into it; "file+offset" where addr2line cannot tell.
std::map<CodeAddress, std::vector<std::string>> Symbolise(const std::vector<CodeAddress>& addresses) {
  std::map<std::string, std::vector<uintptr_t>> byFile;
  for (const CodeAddress& a : addresses) byFile[a.file].push_back(a.offset);
  std::map<CodeAddress, std::vector<std::string>> names;
  for (const auto& [file, offsets] : byFile) {
    for (uintptr_t offset : offsets) names[{file, offset}] = {file + "+" + Hex(offset)};
    if (file.empty()) continue;
    std::string command = "addr2line -C -f -i -p -a -e '" + file + "'";
    for (uintptr_t offset : offsets) command += " " + Hex(offset);
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) continue;
    // Each address's answer starts with "0x<address>: "; inlining adds lines after it.
    std::vector<std::string>* current = nullptr;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
      std::string text(line);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      if (text.starts_with("0x")) {
        const size_t colon = text.find(": ");
        auto it = names.find({file, std::strtoull(text.c_str(), nullptr, 16)});
        current = it == names.end() ? nullptr : &it->second;
        if (current != nullptr && colon != std::string::npos && !text.ends_with("?? ??:0"))
          *current = {text.substr(colon + 2)};
      } else if (current != nullptr) {
        current->push_back(text);
      }
    }
    ::pclose(pipe);
  }
  return names;
}

// The game's own code and its libraries: not the recorder, the standard library's templates,
// the benchmark's harness or the program's start.
bool WorthShowing(const std::string& line) {
  for (const char* skip : {"/usr/include/", "/bench/", "benchmark::", "__libc_start", "_start at", "main at ??"})
    if (line.find(skip) != std::string::npos) return false;
  return true;
}

}  // namespace

namespace bench {

uint64_t AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
uint64_t BulletAllocationCount() { return gBulletAllocations.load(std::memory_order_relaxed); }

void RecordStacks(int64_t label) {
  if (!gRecording.load(std::memory_order_relaxed)) {
    void* warmUp[1];
    backtrace(warmUp, 1);
  }
  gLabel.store(label, std::memory_order_relaxed);
  gRecording.store(true, std::memory_order_relaxed);
}

void StopRecordingStacks() { gRecording.store(false, std::memory_order_relaxed); }

int RecordedStackCount() { return gStacksClaimed.load(); }

void ForgetStacksFrom(int count) { gStacksClaimed.store(std::min(count, gStacksClaimed.load())); }

void PrintRecordedStacks(std::FILE* out, const char* heading) {
  const int count = std::min(gStacksClaimed.load(), kMaxRecordedStacks);
  if (count == 0) return;
  // The same call stack many times over is one place to fix: printed once, with its labels.
  std::vector<std::pair<std::vector<CodeAddress>, std::vector<int64_t>>> distinct;
  std::vector<CodeAddress> all;
  for (int i = 0; i < count; ++i) {
    std::vector<CodeAddress> stack;
    for (int f = 0; f < gStacks[i].depth; ++f) stack.push_back(Locate(gStacks[i].frames[f]));
    all.insert(all.end(), stack.begin(), stack.end());
    auto same = std::find_if(distinct.begin(), distinct.end(), [&](const auto& d) { return d.first == stack; });
    if (same == distinct.end())
      distinct.push_back({std::move(stack), {gStacks[i].label}});
    else
      same->second.push_back(gStacks[i].label);
  }
  const auto names = Symbolise(all);
  for (const auto& [stack, labels] : distinct) {
    std::fprintf(out, "%s: %zu allocation(s) from this stack, at", heading, labels.size());
    for (size_t i = 0; i < labels.size() && i < 8; ++i) std::fprintf(out, " %lld", static_cast<long long>(labels[i]));
    std::fprintf(out, labels.size() > 8 ? " ...\n" : "\n");
    for (const CodeAddress& frame : stack)
      for (const std::string& line : names.at(frame))
        if (WorthShowing(line)) std::fprintf(out, "    %s\n", line.c_str());
  }
  if (gStacksClaimed.load() > kMaxRecordedStacks)
    std::fprintf(out, "%s: %d more allocation(s) counted, not recorded\n", heading,
                 gStacksClaimed.load() - kMaxRecordedStacks);
  gStacksClaimed.store(0);
}

}  // namespace bench

void* operator new(std::size_t size) {
  if (void* p = CountedAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
