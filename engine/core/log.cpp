/*
 * Keeps each error in memory as a single line, then passes that same line to stderr, the log file
 * and the trace.
 */
#include "engine/core/log.hpp"

#include <cerrno>
#include <cstring>

#include "engine/core/quote.hpp"
#include "engine/core/trace.hpp"

namespace engine {

ErrorLog::~ErrorLog() {
  if (file_) std::fclose(file_);
}

void ErrorLog::OpenFile(const std::string& path) {
  // Opening again replaces the earlier file, so at most one is held.
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "a");
  if (!file_) std::fprintf(stderr, "haunt: cannot open log file %s: %s\n", path.c_str(), std::strerror(errno));
}

void ErrorLog::Error(std::string_view text) {
  // One error, one line, whatever the text it carries.
  const std::string& message = lines_.emplace_back(OneLine(text));
  if (echo_) std::fprintf(stderr, "error: %.*s\n", static_cast<int>(message.size()), message.data());
  if (file_) {
    std::fprintf(file_, "%.*s\n", static_cast<int>(message.size()), message.data());
    // Flushed per line so an error is not left in the buffer if the process dies.
    std::fflush(file_);
  }
  trace_.Emit("log", "", {{"value", message}});
}

}  // namespace engine
