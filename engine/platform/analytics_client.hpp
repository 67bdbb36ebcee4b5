#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/clock.hpp"

namespace engine {

// Buffers analytics events and appends them to the outbox (analytics.jsonl in the data folder),
// one JSON object a line: {"time": "<local time with ms>", "event": NAME, "params": {...}}.
// Another program ships the outbox; this client only makes sure every reported event reaches it
// exactly once, in order.
class AnalyticsClient {
 public:
  static constexpr std::string_view kOutboxFileName = "analytics.jsonl";

  using Value = std::variant<int32_t, std::string>;
  using Params = std::vector<std::pair<std::string, Value>>;  // kept in insertion order
  // kind "analytics": one per report, with the event's name and parameters.
  // kind "send": one per Flush request (before anything is written), with the name of the last
  // buffered event ("" when none) and, as params, the names of every buffered event in order.
  using Observer =
      std::function<void(std::string_view kind, std::string_view eventName, const nlohmann::ordered_json& params)>;

  AnalyticsClient(std::filesystem::path outbox, const Clock& clock);
  // Makes one last attempt to write what is still buffered (a failure is one line on stderr).
  virtual ~AnalyticsClient();
  AnalyticsClient(const AnalyticsClient&) = delete;
  AnalyticsClient& operator=(const AnalyticsClient&) = delete;

  // Buffers the event, stamped with the clock's current local time.
  virtual void ReportEvent(std::string_view name, const Params& params);
  // Appends every buffered event to the outbox. A failure throws std::runtime_error naming the
  // file and the reason; the events written so far stay written and the rest stay buffered. The
  // same failure again leaves them buffered without throwing, until a flush gets through.
  virtual void Flush();

  void SetObserver(Observer observer) { observer_ = std::move(observer); }
  const std::filesystem::path& outbox() const { return outbox_; }
  size_t bufferedCount() const { return buffered_.size(); }

 private:
  struct Buffered {
    std::string name;
    std::string line;  // the whole outbox line, newline included
  };

  void WriteBuffered();

  std::filesystem::path outbox_;
  const Clock& clock_;
  std::vector<Buffered> buffered_;
  Observer observer_;
  std::string lastFailure_;  // of the last flush, "" once one got through
};

}  // namespace engine
