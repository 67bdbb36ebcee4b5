#pragma once
// Runs the real haunt executable and collects its exit code and stderr.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace apptest {

struct RunResult {
  int exitCode = -1;
  std::string stderrText;
};

inline std::string SourceDir() { return HAUNT_SOURCE_DIR; }

// `args` is appended to the command line as given (quote paths yourself).
RunResult RunHaunt(const std::string& args);

// Every line of a JSON Lines file (a trace, the analytics outbox).
std::vector<nlohmann::ordered_json> ReadJsonLines(const std::filesystem::path& file);

// A fresh, empty folder under the system temp directory, removed by the caller.
std::filesystem::path FreshFolder(const std::string& name);

}  // namespace apptest
