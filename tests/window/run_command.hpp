#pragma once
// Runs shell commands (the real haunt, xvfb-run) and reads what they leave behind.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace windowtest {

struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string SourceDir() { return HAUNT_SOURCE_DIR; }
inline std::string Haunt() { return HAUNT_EXE; }
inline std::string Fixture(const std::string& name) { return SourceDir() + "/tests/window/fixtures/" + name; }

// `command` runs under sh; its stdout and stderr are captured.
CommandResult RunCommand(const std::string& command);

// Whether a program is on the PATH.
bool Installed(const std::string& program);

// A fresh, empty folder under the system temp directory, removed with its contents at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& file) const { return (path_ / file).string(); }

 private:
  std::filesystem::path path_;
};

// An RGBA picture read back from a PNG; empty when the file is not one.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // rows from the top down

  static Picture Load(const std::string& file);
  // The pixel x columns from the left, y rows from the top.
  const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

nlohmann::json ReadJson(const std::string& file);

}  // namespace windowtest
