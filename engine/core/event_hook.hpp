#pragma once
#include <deque>
#include <functional>
#include <utility>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {

// An ordered list of parameterless callbacks: entries bound in scene data, then any
// that code appends at run time. Invoke calls each in order.
class EventHook {
 public:
  using Callback = std::function<void()>;

  // For callbacks that guard their own targets, as scene-data entries do through Refs.
  void Add(Callback cb) { entries_.push_back({std::move(cb), nullptr, false}); }
  // Tied to `owner`: once it is destroyed the callback is skipped and dropped, so a
  // callback that captures its component never runs on a dead one.
  void Add(const Component* owner, Callback cb) {
    entries_.push_back({std::move(cb), Ref<Component>(const_cast<Component*>(owner)), owner != nullptr});
  }
  void Invoke() {
    ++invoking_;
    // By index: a callback may append to this hook while it runs (a deque keeps the running
    // entry where it is, so nothing is copied, and a frame that invokes a hook allocates nothing).
    for (size_t i = 0; i < entries_.size(); ++i)
      if (!OwnerGone(entries_[i])) entries_[i].callback();
    // Not while an outer Invoke of this hook is still walking the list.
    if (--invoking_ == 0) std::erase_if(entries_, OwnerGone);
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    Callback callback;
    Ref<Component> owner;
    bool tied;
  };
  static bool OwnerGone(const Entry& e) { return e.tied && !e.owner; }

  std::deque<Entry> entries_;
  int invoking_ = 0;
};

}  // namespace engine
