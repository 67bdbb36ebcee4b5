/*
 * Builds each trace event once as a JSON object and hands it to a file as one line, a listener and
 * an in-memory record, whichever are set.
 */
#include "engine/core/trace.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/core/time.hpp"

namespace engine {

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

void Trace::OpenFile(const std::string& path) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) throw std::runtime_error("cannot write trace file " + path + ": " + std::strerror(errno));
}

void Trace::Emit(std::string_view kind, std::string_view object, Json fields) {
  if (!enabled()) return;
  Json line = Json::object();
  // Rounded so that float noise does not make two identical runs differ.
  line["t"] = std::round(time_.time * 1e6) / 1e6;
  line["frame"] = time_.frame;
  line["kind"] = kind;
  line["object"] = object;
  // Written last, so a field named like one of the four keys above replaces its value.
  for (auto& [key, value] : fields.items()) line[key] = std::move(value);
  if (file_) {
    // Invalid UTF-8 becomes a replacement character; the default handler would throw.
    std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
  }
  if (listener_) listener_(line);
  // Moves the line away, so this has to follow the other two uses.
  if (record_) recorded_.push_back(std::move(line));
}

void Trace::Flush() {
  if (file_) std::fflush(file_);
}

}  // namespace engine
