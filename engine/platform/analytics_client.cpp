#include "engine/platform/analytics_client.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

std::string LocalTimestamp(Clock::TimePoint when) {
  const auto whole = std::chrono::floor<std::chrono::seconds>(when);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when - whole).count();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(whole);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(millis));
  return text;
}

Json ToJson(const AnalyticsClient::Params& params) {
  Json object = Json::object();
  for (const auto& param : params) std::visit([&](const auto& v) { object[param.first] = v; }, param.second);
  return object;
}

// Appends one line with a single write, so a reader never sees half of it; a line the disk took
// only in part is cut off again. Returns why it failed, or "" when the whole line went in.
std::string AppendLine(int fd, const std::string& line) {
  const off_t sizeBefore = ::lseek(fd, 0, SEEK_END);
  ssize_t written;
  do {
    written = ::write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) return std::strerror(errno);
  if (written == static_cast<ssize_t>(line.size())) return "";
  if (sizeBefore >= 0 && ::ftruncate(fd, sizeBefore) != 0)
    return std::string("a line went in only in part and cannot be cut off: ") + std::strerror(errno);
  return "the file took only part of a line (disk full or file too large)";
}

// A crash in the middle of a write can leave the last line without its end; the next event
// must not be glued onto it.
bool EndsMidLine(int fd) {
  struct stat info {};
  char last = '\n';
  return ::fstat(fd, &info) == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n';
}

}  // namespace

AnalyticsClient::AnalyticsClient(std::filesystem::path outbox, const Clock& clock)
    : outbox_(std::move(outbox)), clock_(clock) {}

AnalyticsClient::~AnalyticsClient() {
  try {
    WriteBuffered();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "error: %s (%zu events not written)\n", error.what(), buffered_.size());
  }
}

void AnalyticsClient::ReportEvent(std::string_view name, const Params& params) {
  const Json paramsJson = ToJson(params);
  Json line;
  line["time"] = LocalTimestamp(clock_.Now());
  line["event"] = std::string(name);
  line["params"] = paramsJson;
  // Text that is not UTF-8 is replaced rather than thrown on: a report must not fail for it.
  buffered_.push_back({std::string(name), line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n'});
  if (observer_) observer_("analytics", name, paramsJson);
}

void AnalyticsClient::Flush() {
  if (observer_) {
    Json names = Json::array();
    for (const Buffered& event : buffered_) names.push_back(event.name);
    observer_("send", buffered_.empty() ? std::string_view() : std::string_view(buffered_.back().name), names);
  }
  try {
    WriteBuffered();
    lastFailure_.clear();
  } catch (const std::runtime_error& error) {
    // An outbox that stays broken is reported once, not at every level transition.
    if (error.what() == lastFailure_) return;
    lastFailure_ = error.what();
    throw;
  }
}

void AnalyticsClient::WriteBuffered() {
  if (buffered_.empty()) return;
  // Not blocking: a FIFO (or a device) in the outbox's place must not stall the game.
  const int fd = ::open(outbox_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0)
    throw std::runtime_error("analytics outbox " + outbox_.string() + ": cannot open it: " + std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw std::runtime_error("analytics outbox " + outbox_.string() + ": not a regular file");
  }
  std::string failure = EndsMidLine(fd) ? AppendLine(fd, "\n") : "";
  size_t written = 0;
  while (failure.empty() && written < buffered_.size()) {
    failure = AppendLine(fd, buffered_[written].line);
    if (failure.empty()) ++written;
  }
  ::close(fd);
  buffered_.erase(buffered_.begin(), buffered_.begin() + static_cast<std::ptrdiff_t>(written));
  if (!failure.empty()) throw std::runtime_error("analytics outbox " + outbox_.string() + ": cannot write: " + failure);
}

}  // namespace engine
