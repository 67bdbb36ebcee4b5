#include "engine/physics/worker_pool.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

namespace engine {

namespace {

uint32_t GenerationOf(uint64_t next) { return uint32_t(next >> 32); }
int ChunkOf(uint64_t next) { return int(uint32_t(next)); }
// A chunk index past any loop's chunks: a generation starts closed while its loop is set up.
constexpr uint64_t kClosed = 0x7fffffff;
// The first chunk of `slot`'s share of `chunks` shared out over `threads` (and so the end of the
// share before it). Rounded up, so that a loop of fewer chunks than threads starts on the calling
// thread's (slot 0), which is there at once, rather than on a worker's that may still be waking.
int FirstChunkOf(int slot, int chunks, int threads) { return int((int64_t(slot) * chunks + threads - 1) / threads); }
// How long a worker out of work looks for the next loop before it sleeps: spinning at first, then
// yielding its core between looks.
constexpr auto kSpinBeforeYielding = std::chrono::microseconds(200);
constexpr auto kLookBeforeSleeping = std::chrono::milliseconds(1);

// A hint that this thread is spinning, so that the core's other thread gets the cycles.
void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

WorkerPool::WorkerPool(int threads)
    : threads_(std::max(threads, 1)), shares_(std::make_unique<Share[]>(size_t(threads_))) {
  workers_.reserve(size_t(threads_ - 1));
  try {
    for (int slot = 1; slot < threads_; ++slot) workers_.emplace_back([this, slot] { WorkerLoop(slot); });
  } catch (...) {
    StopWorkers();  // the ones that did start, before the system's refusal goes on up
    throw;
  }
}

WorkerPool::~WorkerPool() { StopWorkers(); }

void WorkerPool::StopWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Run(int count, int grain, Call call, const void* body) {
  if (count <= 0) return;
  grain = std::max(grain, 1);
  int chunks = (count + grain - 1) / grain;
  if (threads_ == 1 || chunks == 1) return call(body, 0, count, 0);
  uint32_t generation;
  bool wakeNeeded = true;
  {
    std::lock_guard lock(mutex_);
    // Close the shares first: a thread still holding its last claim on the old loop must not
    // see a new end beside the old generation and claim a chunk past the old loop's end.
    generation = opened_.load(std::memory_order_relaxed) + 1;
    for (int slot = 0; slot < threads_; ++slot)
      shares_[slot].next.store(uint64_t(generation) << 32 | kClosed, std::memory_order_relaxed);
    call_ = call;
    body_ = body;
    count_ = count;
    grain_ = grain;
    chunksDone_.store(0, std::memory_order_relaxed);
    for (int slot = 0; slot < threads_; ++slot) {
      shares_[slot].end.store(FirstChunkOf(slot + 1, chunks, threads_), std::memory_order_release);
      shares_[slot].next.store(uint64_t(generation) << 32 | uint32_t(FirstChunkOf(slot, chunks, threads_)),
                               std::memory_order_release);
    }
    opened_.store(generation, std::memory_order_release);
    if (sleepers_ == 0) wakeNeeded = false;
  }
  if (wakeNeeded) wake_.notify_all();
  RunChunks(generation, 0);
  // The last chunks may still be running on workers; the body lives on the caller's stack.
  while (chunksDone_.load(std::memory_order_acquire) != chunks) std::this_thread::yield();
}

int WorkerPool::Claim(Share& share, uint32_t generation) {
  uint64_t next = share.next.load(std::memory_order_acquire);
  for (;;) {
    if (GenerationOf(next) != generation || ChunkOf(next) >= share.end.load(std::memory_order_acquire)) return -1;
    if (share.next.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel, std::memory_order_acquire))
      return ChunkOf(next);
  }
}

void WorkerPool::RunChunks(uint32_t generation, int slot) {
  for (int helped = 0; helped < threads_; ++helped) {
    Share& share = shares_[(slot + helped) % threads_];
    for (int chunk; (chunk = Claim(share, generation)) >= 0;) {
      // A claimed chunk keeps its loop (and so call_, body_ and count_) alive until it is counted.
      int begin = chunk * grain_;
      call_(body_, begin, std::min(count_, begin + grain_), slot);
      chunksDone_.fetch_add(1, std::memory_order_release);
    }
  }
}

void WorkerPool::WorkerLoop(int slot) {
  uint32_t seen = 0;
  for (;;) {
    std::optional<uint32_t> opened = LookForNextLoop(seen);
    if (!opened) {
      std::unique_lock lock(mutex_);
      ++sleepers_;
      wake_.wait(lock, [&] { return stopping_ || opened_.load(std::memory_order_relaxed) != seen; });
      --sleepers_;
      if (stopping_) return;
      opened = opened_.load(std::memory_order_relaxed);  // opened under the lock
    }
    seen = *opened;
    RunChunks(seen, slot);
  }
}

std::optional<uint32_t> WorkerPool::LookForNextLoop(uint32_t seen) const {
  // A step runs its loops up to a few hundred microseconds apart, and a frame's updates of a few
  // thousand characters keep the next step's first loop about a millisecond from the last one's.
  // A worker that waits that long awake is there at once, where waking it would take a system
  // call each (and waking a dozen on a virtual machine, a few hundred microseconds).
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      uint32_t opened = opened_.load(std::memory_order_acquire);
      if (opened != seen) return opened;
      CpuRelax();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited < kSpinBeforeYielding) continue;
    if (waited >= kLookBeforeSleeping && stayAwake_.load(std::memory_order_relaxed) == 0) return std::nullopt;
    // Where threads outnumber the free cores, the thread this one waits for may need this core.
    std::this_thread::yield();
  }
}

}  // namespace engine
