#pragma once
// A fixed set of worker threads that share the chunks of one loop with the thread that runs it
// (internal to engine/physics). The loop's body must not depend on which thread runs a chunk,
// nor on the order chunks run in.
//
// Each thread first runs its own share of a loop's chunks (an equal run of them, in order: the
// calling thread the first), then helps the others with what they have left. A loop over the
// same items as the one before it so mostly gives each thread the same items again, whose memory
// its core still holds, rather than fetching them from whichever core took them last.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
 public:
  // `threads` counts the calling thread: a pool of 1 runs every loop inline. The workers start
  // with the pool, so that no frame pays for starting them, and live as long as it.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int threads() const { return threads_; }

  // While one is alive, workers that run out of work keep looking for the next loop however long
  // it takes (yielding their core between looks), rather than going to sleep after a
  // millisecond. For a run of loops with long stretches between them on the calling thread (a
  // physics step of thousands of bodies), where waking every worker again costs more than the
  // looking.
  class StayAwake {
   public:
    explicit StayAwake(WorkerPool& pool) : pool_(pool) { pool_.stayAwake_.fetch_add(1, std::memory_order_relaxed); }
    ~StayAwake() { pool_.stayAwake_.fetch_sub(1, std::memory_order_relaxed); }
    StayAwake(const StayAwake&) = delete;
    StayAwake& operator=(const StayAwake&) = delete;

   private:
    WorkerPool& pool_;
  };

  // Calls body(begin, end, slot) over [0, count), in chunks of at most `grain` once there is more
  // than one, and returns when every chunk is done. `slot` (0 to threads() - 1) names the thread
  // running the chunk, for per-thread scratch; no two chunks run at once in one slot. A body must
  // not start another loop on this pool.
  template <class Body>
  void ParallelFor(int count, int grain, const Body& body) {
    ParallelFor(count, grain, 0, body);
  }
  // As above, but a loop of fewer than `fewestShared` items runs on the calling thread: so few
  // are done there sooner than other cores could fetch their memory and hand it back.
  template <class Body>
  void ParallelFor(int count, int grain, int fewestShared, const Body& body) {
    Run(
        count, count < fewestShared ? count : grain,
        [](const void* b, int begin, int end, int slot) { (*static_cast<const Body*>(b))(begin, end, slot); }, &body);
  }

 private:
  using Call = void (*)(const void* body, int begin, int end, int slot);

  // A thread's share of the current loop: its next chunk, and the end of its run of chunks.
  struct alignas(64) Share {
    // The loop's generation (high half) and the share's next unclaimed chunk (low half): a
    // thread that comes to it after its loop has ended sees another generation and claims nothing.
    std::atomic<uint64_t> next{0};
    std::atomic<int> end{0};
  };

  void Run(int count, int grain, Call call, const void* body);
  // Runs chunks of the loop of `generation` in `slot`, its own share's first, until none are left.
  void RunChunks(uint32_t generation, int slot);
  // The next chunk of `share` in the loop of `generation`, or -1 when it has none left.
  static int Claim(Share& share, uint32_t generation);
  void WorkerLoop(int slot);
  void StopWorkers();
  // The generation of a loop after `seen` that opened within a millisecond or so of looking (or
  // while a StayAwake lives), if one did.
  std::optional<uint32_t> LookForNextLoop(uint32_t seen) const;

  int threads_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;  // under mutex_
  int sleepers_ = 0;       // workers waiting on wake_, under mutex_

  // The current loop, published before its shares are opened; only a thread holding one of its
  // chunks reads it, and a loop ends only once all its chunks are done.
  Call call_ = nullptr;
  const void* body_ = nullptr;
  int count_ = 0;
  int grain_ = 1;
  std::unique_ptr<Share[]> shares_;  // by slot
  std::atomic<uint32_t> opened_{0};  // the generation of the loop opened last, which workers wait for
  std::atomic<int> chunksDone_{0};
  std::atomic<int> stayAwake_{0};  // StayAwake scopes alive
};

}  // namespace engine
