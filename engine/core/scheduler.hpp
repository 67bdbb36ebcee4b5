#pragma once
// The timer library: one-shot and repeating timers, every-frame and next-frame streams, and
// every-frame streams that end themselves.
// A subscription tied to a component ends when the component's object is destroyed (or the
// component alone: its callback would reach a dead component); disabling or deactivating
// it does not end it.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/ref.hpp"

namespace engine {

class Object;
class Component;
class Scheduler;

// Handle of one timer or stream. Default-constructed = empty; Stop is idempotent.
class Subscription {
 public:
  Subscription() = default;
  // Const: a copy held by a callback stops the same subscription.
  void Stop() const;
  // Still pending or running (not fired-and-done, stopped, or ended with its owner).
  bool IsActive() const;
  // Holds a subscription, even a finished one.
  bool HasValue() const { return scheduler_ != nullptr; }

 private:
  friend class Scheduler;
  Subscription(Scheduler* s, uint32_t index, uint32_t generation)
      : scheduler_(s), index_(index), generation_(generation) {}
  Scheduler* scheduler_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

class Scheduler {
 public:
  using Callback = std::function<void()>;
  // One frame of a stream that ends itself: false ends it.
  using Step = std::function<bool()>;

  // `owner` ties the subscription to a component (null: untied).
  Subscription After(double delaySeconds, const Component* owner, Callback cb);
  Subscription Every(double periodSeconds, const Component* owner, Callback cb);
  Subscription EveryFrame(const Component* owner, Callback cb);
  Subscription NextFrame(const Component* owner, Callback cb);
  // Like EveryFrame, until a step returns false (that step is its last).
  Subscription EveryFrameUntil(const Component* owner, Step step);

  // The scheduler pass of a frame at scene time `now`: due timers in the order they
  // were started, then the frame streams in the order they were started. Timers and
  // streams started during the pass wait for the next frame.
  void Run(double now, int64_t frame);
  // Drops every subscription whose owner is gone (after a scene load).
  void PurgeDeadOwners();

  // Used by the current time when a timer is started.
  void SetNow(double now, int64_t frame) {
    now_ = now;
    frame_ = frame;
  }
  size_t pendingCount() const { return liveCount_; }
  // Every timer and stream ever started, counted.
  uint64_t startedCount() const { return nextSequence_; }

 private:
  friend class Subscription;
  enum class Kind : uint8_t { Once, Repeat, EveryFrame, NextFrame, FrameUntil };
  struct Entry {
    Callback callback;
    Step step;  // FrameUntil only
    Ref<Component> owner;
    bool tied = false;
    bool alive = false;
    Kind kind = Kind::Once;
    uint32_t generation = 1;
    double due = 0;
    double period = 0;
    uint64_t sequence = 0;
    int64_t startFrame = 0;
  };
  struct HeapItem {
    double due;
    uint32_t index;
    uint32_t generation;
  };

  Subscription Start(Kind kind, double delay, const Component* owner, Callback cb, Step step = nullptr);
  void RunStream(uint32_t index);
  static void Release(Entry& e);
  void Stop(uint32_t index, uint32_t generation);
  bool IsLive(uint32_t index, uint32_t generation) const;
  bool OwnerGone(const Entry& e) const;
  void Free(uint32_t index);
  void PushTimer(uint32_t index);
  void CompactHeapIfStale();
  void DropFinishedStreams();

  std::deque<Entry> entries_;  // a deque: callbacks never move while they run
  std::vector<uint32_t> free_;
  std::vector<HeapItem> heap_;
  std::vector<HeapItem> streams_;  // due unused; generation guards against reused slots
  std::vector<uint32_t> dueScratch_;
  std::vector<uint32_t> freedDuringRun_;
  bool inRun_ = false;
  uint64_t nextSequence_ = 0;
  size_t liveCount_ = 0;
  size_t liveTimers_ = 0;
  double now_ = 0;
  int64_t frame_ = 0;
};

}  // namespace engine
