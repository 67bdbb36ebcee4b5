#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Trace;

// The error log: one line per error, to stderr, the log file and the trace.
class ErrorLog {
 public:
  explicit ErrorLog(Trace& trace) : trace_(trace) {}
  ~ErrorLog();
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  void Error(std::string_view message);
  // Appends to `path` as well; a file that cannot be opened is reported once on stderr.
  void OpenFile(const std::string& path);
  void SetEcho(bool toStderr) { echo_ = toStderr; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  Trace& trace_;
  std::FILE* file_ = nullptr;
  bool echo_ = true;
  std::vector<std::string> lines_;
};

}  // namespace engine
