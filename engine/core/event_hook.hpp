#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// An ordered list of parameterless callbacks: entries bound in scene data, then any
// that code appends at run time. Invoke calls each in order.
class EventHook {
 public:
  using Callback = std::function<void()>;

  void Add(Callback cb) { callbacks_.push_back(std::move(cb)); }
  void Invoke() const {
    // By index: a callback may append to this hook while it runs.
    for (size_t i = 0; i < callbacks_.size(); ++i) {
      Callback cb = callbacks_[i];
      cb();
    }
  }
  size_t size() const { return callbacks_.size(); }
  bool empty() const { return callbacks_.empty(); }
  void Clear() { callbacks_.clear(); }

 private:
  std::vector<Callback> callbacks_;
};

}  // namespace engine
