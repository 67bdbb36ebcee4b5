#pragma once
// Weak handles to scene objects and components: a slot plus the generation it was
// issued with. A slot's generation moves on when its target is destroyed, so every
// Ref to the old target reads empty from then on.
#include <cstdint>
#include <deque>
#include <type_traits>
#include <vector>

namespace engine {

class Handle;

struct Slot {
  Handle* target = nullptr;
  uint32_t generation = 1;
};

// Identity that Refs point at; Object and Component derive from it.
class Handle {
 public:
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

 protected:
  ~Handle() = default;

 private:
  template <class T>
  friend class Ref;
  friend class SlotTable;
  friend class World;  // its update loop asks ahead for the slots that components' Refs read
  Slot* slot_ = nullptr;
  uint32_t generation_ = 0;
};

// Owns the slots. Slots never move (deque), so a Ref stays a plain pointer + number.
class SlotTable {
 public:
  void Issue(Handle& h);
  void Retire(Handle& h);
  size_t live() const { return live_; }

 private:
  std::deque<Slot> slots_;
  std::vector<Slot*> free_;
  size_t live_ = 0;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) {
      const Handle& h = *target;
      slot_ = h.slot_;
      generation_ = h.generation_;
    }
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  T* Get() const {
    if (slot_ == nullptr || slot_->generation != generation_ || slot_->target == nullptr) return nullptr;
    return static_cast<T*>(slot_->target);
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  // Whether this Ref was ever given a target (it may be empty now).
  bool WasSet() const { return slot_ != nullptr; }
  void Reset() {
    slot_ = nullptr;
    generation_ = 0;
  }

 private:
  Slot* slot_ = nullptr;
  uint32_t generation_ = 0;
};

inline void SlotTable::Issue(Handle& h) {
  Slot* s;
  if (!free_.empty()) {
    s = free_.back();
    free_.pop_back();
  } else {
    s = &slots_.emplace_back();
  }
  s->target = &h;
  h.slot_ = s;
  h.generation_ = s->generation;
  ++live_;
}

inline void SlotTable::Retire(Handle& h) {
  if (h.slot_ == nullptr) return;
  h.slot_->target = nullptr;
  ++h.slot_->generation;
  free_.push_back(h.slot_);
  h.slot_ = nullptr;
  --live_;
}

}  // namespace engine
