#pragma once
// The trace: observable events as JSON Lines, for tests, demos and debugging.
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Time;

class Trace {
 public:
  using Json = nlohmann::ordered_json;

  explicit Trace(const Time& time) : time_(time) {}
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Writes every event to `path` (truncated); throws std::runtime_error when it cannot be opened.
  void OpenFile(const std::string& path);
  // Keeps every event in memory as well, for tests.
  void Record(bool on) { record_ = on; }
  const std::vector<Json>& recorded() const { return recorded_; }
  void ClearRecorded() { recorded_.clear(); }
  // Extra observer of every event (the demo's summary uses it).
  void SetListener(std::function<void(const Json&)> listener) { listener_ = std::move(listener); }

  // Cheap test callers make before building an event's fields.
  bool enabled() const { return file_ != nullptr || record_ || listener_; }
  // `fields` holds the kind-specific members (param, value, component).
  void Emit(std::string_view kind, std::string_view object, Json fields = Json::object());
  void Flush();

 private:
  const Time& time_;
  std::FILE* file_ = nullptr;
  bool record_ = false;
  std::vector<Json> recorded_;
  std::function<void(const Json&)> listener_;
};

}  // namespace engine
