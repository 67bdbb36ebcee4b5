/*
 * Keeps timers and frame streams in one pool of reusable slots. Timers wait in a heap ordered by
 * due time and streams in a list; both refer to a slot by index and generation, as Subscription
 * does. Run collects the due timers, calls them, then calls the streams, and returns slots stopped
 * meanwhile to the pool at its end. Stopping marks a slot dead but leaves its heap or list item
 * behind, to be skipped or swept out later.
 */
#include "engine/core/scheduler.hpp"

#include <algorithm>

#include "engine/core/object.hpp"

namespace engine {

namespace {
// Lets a timer due at 0.3000001 fire in the pass at 0.3 instead of a frame later, since summed
// times carry rounding error.
constexpr double kDueEpsilon = 1e-6;
// The standard heap functions put the largest item in front, so "later" stands in for "less" to
// bring the earliest due time there.
bool HeapLater(const auto& a, const auto& b) { return a.due > b.due; }
}  // namespace

void Subscription::Stop() const {
  if (scheduler_) scheduler_->Stop(index_, generation_);
}

bool Subscription::IsActive() const { return scheduler_ && scheduler_->IsLive(index_, generation_); }

Subscription Scheduler::After(double delay, const Component* owner, Callback cb) {
  return Start(Kind::Once, delay, owner, std::move(cb));
}
Subscription Scheduler::Every(double period, const Component* owner, Callback cb) {
  return Start(Kind::Repeat, period, owner, std::move(cb));
}
Subscription Scheduler::EveryFrame(const Component* owner, Callback cb) {
  return Start(Kind::EveryFrame, 0, owner, std::move(cb));
}
Subscription Scheduler::NextFrame(const Component* owner, Callback cb) {
  return Start(Kind::NextFrame, 0, owner, std::move(cb));
}
Subscription Scheduler::EveryFrameUntil(const Component* owner, Step step) {
  return Start(Kind::FrameUntil, 0, owner, nullptr, std::move(step));
}

Subscription Scheduler::Start(Kind kind, double delay, const Component* owner, Callback cb, Step step) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(entries_.size());
    entries_.emplace_back();
    // The index lists never hold more than the entries: they grow here with them, not in Run.
    if (free_.capacity() < entries_.size())
      for (auto* list : {&free_, &dueScratch_, &freedDuringRun_}) list->reserve(2 * entries_.size());
  }
  Entry& e = entries_[index];
  e.callback = std::move(cb);
  e.step = std::move(step);
  // Remembers that an owner was given, because the Ref reads empty both when there was none and
  // when it has been destroyed.
  e.tied = owner != nullptr;
  e.owner = Ref<Component>(const_cast<Component*>(owner));
  e.alive = true;
  e.kind = kind;
  e.period = delay;
  e.due = now_ + delay;
  e.sequence = nextSequence_++;
  // Run passes over streams whose start frame is not below its own, so one started by a callback
  // in frame 7 first runs in frame 8.
  e.startFrame = frame_;
  ++liveCount_;
  if (kind == Kind::Once || kind == Kind::Repeat) {
    ++liveTimers_;
    PushTimer(index);
  } else {
    streams_.push_back({0, index, e.generation});
  }
  return Subscription(this, index, e.generation);
}

void Scheduler::PushTimer(uint32_t index) {
  const Entry& e = entries_[index];
  heap_.push_back({e.due, index, e.generation});
  std::push_heap(heap_.begin(), heap_.end(), [](const HeapItem& a, const HeapItem& b) { return HeapLater(a, b); });
  CompactHeapIfStale();
}

// With 2000 items in the heap, 400 live timers lead to a rebuild and 600 do not.
void Scheduler::CompactHeapIfStale() {
  // Stopped timers stay in the heap until due; rebuild when they dominate it.
  if (heap_.size() < 1024 || heap_.size() < 4 * liveTimers_) return;
  std::erase_if(heap_, [this](const HeapItem& h) { return !IsLive(h.index, h.generation); });
  std::make_heap(heap_.begin(), heap_.end(), [](const HeapItem& a, const HeapItem& b) { return HeapLater(a, b); });
}

bool Scheduler::IsLive(uint32_t index, uint32_t generation) const {
  if (index >= entries_.size()) return false;
  const Entry& e = entries_[index];
  return e.alive && e.generation == generation && !OwnerGone(e);
}

bool Scheduler::OwnerGone(const Entry& e) const { return e.tied && !e.owner; }

void Scheduler::Stop(uint32_t index, uint32_t generation) {
  if (index >= entries_.size()) return;
  Entry& e = entries_[index];
  if (!e.alive || e.generation != generation) return;
  e.alive = false;
  --liveCount_;
  if (e.kind == Kind::Once || e.kind == Kind::Repeat) --liveTimers_;
  // Makes the remaining heap or stream item and every copy of the Subscription stale at once, so
  // none of them can act on the slot's next user.
  ++e.generation;
  // During a pass the callback may be the one running: release the slot after the pass.
  if (inRun_) {
    freedDuringRun_.push_back(index);
  } else {
    Release(e);
    free_.push_back(index);
  }
}

void Scheduler::Release(Entry& e) {
  e.callback = nullptr;
  e.step = nullptr;
}

void Scheduler::Free(uint32_t index) { Stop(index, entries_[index].generation); }

void Scheduler::Run(double now, int64_t frame) {
  now_ = now;
  frame_ = frame;
  inRun_ = true;
  auto later = [](const HeapItem& a, const HeapItem& b) { return HeapLater(a, b); };

  // All due timers are taken out before any callback runs, so a timer started or restarted by one
  // waits for the next pass even with a zero delay.
  dueScratch_.clear();
  while (!heap_.empty() && heap_.front().due - kDueEpsilon <= now) {
    HeapItem item = heap_.front();
    std::pop_heap(heap_.begin(), heap_.end(), later);
    heap_.pop_back();
    if (!IsLive(item.index, item.generation)) {
      // An item stopped earlier fails this test: its slot may already belong to a newer entry,
      // which must not be freed here.
      if (item.index < entries_.size() && entries_[item.index].generation == item.generation &&
          entries_[item.index].alive)
        Free(item.index);  // its owner is gone
      continue;
    }
    dueScratch_.push_back(item.index);
  }
  // The heap yields due order. If A was started before B but is due at 1.0 and B at 0.9, a pass at
  // 1.0 still calls A first.
  std::sort(dueScratch_.begin(), dueScratch_.end(),
            [this](uint32_t a, uint32_t b) { return entries_[a].sequence < entries_[b].sequence; });
  for (size_t i = 0; i < dueScratch_.size(); ++i) {
    uint32_t index = dueScratch_[i];
    Entry& e = entries_[index];
    // An earlier callback of this pass may have stopped the timer or destroyed its owner. The bare
    // index is enough, as slots stopped during the pass are not reused until it ends.
    if (!e.alive || OwnerGone(e)) {
      if (e.alive) Free(index);
      continue;
    }
    uint32_t generation = e.generation;
    if (e.kind == Kind::Once) {
      Callback cb = std::move(e.callback);
      // Freed before the call, so the callback already sees its own subscription as inactive.
      Free(index);
      cb();
    } else {
      e.callback();
      // A repeating timer restarts from this frame's time, unless its callback stopped it.
      Entry& again = entries_[index];
      if (again.alive && again.generation == generation) {
        // Missed periods are not made up: a period of 1 due at 1.0 but run at 1.3 is next due at
        // 2.3.
        again.due = now + again.period;
        PushTimer(index);
      }
    }
  }

  // Callbacks may append to streams_ and move its storage, hence the fixed count and access by
  // index.
  size_t count = streams_.size();
  for (size_t i = 0; i < count; ++i) {
    uint32_t index = streams_[i].index;
    Entry& e = entries_[index];
    if (!e.alive || e.generation != streams_[i].generation || e.startFrame >= frame) continue;
    if (OwnerGone(e)) {
      Free(index);
      continue;
    }
    RunStream(index);
  }
  inRun_ = false;
  for (uint32_t index : freedDuringRun_) {
    Release(entries_[index]);
    free_.push_back(index);
  }
  freedDuringRun_.clear();
  DropFinishedStreams();
}

void Scheduler::RunStream(uint32_t index) {
  Entry& e = entries_[index];
  switch (e.kind) {
    case Kind::NextFrame: {
      Callback cb = std::move(e.callback);
      Free(index);
      cb();
      break;
    }
    case Kind::FrameUntil: {
      uint32_t generation = e.generation;
      // The step may have stopped its own stream; Stop ignores a stale generation.
      if (!e.step()) Stop(index, generation);
      break;
    }
    default:
      e.callback();
  }
}

void Scheduler::DropFinishedStreams() {
  std::erase_if(streams_, [this](const HeapItem& s) { return !IsLive(s.index, s.generation); });
}

void Scheduler::PurgeDeadOwners() {
  // Entries are freed before the lists are swept, since sweeping removes items only and leaves
  // slots and live counts alone.
  for (uint32_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].alive && OwnerGone(entries_[i])) Free(i);
  DropFinishedStreams();
  CompactHeapIfStale();
}

}  // namespace engine
