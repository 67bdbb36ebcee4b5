/*
 * Runs shell commands with their output sent to files in a temporary folder, and loads the text,
 * JSON and pictures that runs leave behind. RunCommand's folder vanishes when it returns, so both
 * streams are copied into the result first.
 */
#include "run_command.hpp"

#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace windowtest {

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

CommandResult RunCommand(const std::string& command) {
  TempFolder streams("streams");
  const std::string full = "(" + command + ") >" + (streams / "out") + " 2>" + (streams / "err");
  const int status = std::system(full.c_str());
  CommandResult r;
  // std::system returns a wait status, not an exit code. A shell ended by a signal has no exit
  // code and gives -1.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadAll(streams / "out");
  r.err = ReadAll(streams / "err");
  return r;
}

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

TempFolder::TempFolder(const std::string& name) {
  static int counter = 0;
  // The process id keeps parallel test processes apart, the counter folders within one process.
  path_ = fs::temp_directory_path() /
          ("haunt_window_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

Picture Picture::Load(const std::string& file) {
  Picture p;
  int channels = 0;
  unsigned char* pixels = stbi_load(file.c_str(), &p.width, &p.height, &channels, 4);
  if (pixels == nullptr) return {};
  p.rgba.assign(pixels, pixels + static_cast<size_t>(p.width) * p.height * 4);
  stbi_image_free(pixels);
  return p;
}

nlohmann::json ReadJson(const std::string& file) { return nlohmann::json::parse(std::ifstream(file)); }

}  // namespace windowtest
