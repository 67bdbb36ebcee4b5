#pragma once
// A fixed set of worker threads that share the chunks of one loop with the thread that runs it
// (internal to engine/physics). The loop's body must not depend on which thread runs a chunk,
// nor on the order chunks run in.
#include <atomic>
#include <condition_variable>
#include <cstdint>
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

  void Run(int count, int grain, Call call, const void* body);
  // Runs chunks of the loop of `generation` in `slot` until none are left.
  void RunChunks(uint32_t generation, int slot);
  void WorkerLoop(int slot);
  void StopWorkers();
  // The generation of a loop after `seen` that opened within a short spin, if one did.
  std::optional<uint32_t> SpinForNextLoop(uint32_t seen) const;

  int threads_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;  // under mutex_
  int sleepers_ = 0;       // workers waiting on wake_, under mutex_

  // The current loop, published before its generation is; only a thread holding one of its
  // chunks reads it, and a loop ends only once all its chunks are done.
  Call call_ = nullptr;
  const void* body_ = nullptr;
  int count_ = 0;
  int grain_ = 1;
  std::atomic<int> chunks_{0};
  // The loop's generation (high half) and its next unclaimed chunk (low half): a worker that
  // wakes after its loop has ended sees another generation and claims nothing.
  std::atomic<uint64_t> next_{0};
  std::atomic<int> chunksDone_{0};
};

}  // namespace engine
