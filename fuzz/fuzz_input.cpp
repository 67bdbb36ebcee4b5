/*
 * Gives fuzz targets a per-process scratch folder, puts each input there as a file, and aborts on
 * a failed write or a malformed refusal message.
 */
#include "fuzz/fuzz_input.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzz {

namespace fs = std::filesystem;

fs::path AssetsRoot() { return fs::path(HAUNT_SOURCE_DIR) / "assets"; }

namespace {

struct Scratch {
  // The process id keeps fuzzers running side by side out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("haunt-fuzz-" + std::to_string(getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    fs::remove_all(dir, ignored);
  }
};

}  // namespace

const fs::path& ScratchDir() {
  // Created on first use and removed at normal exit; an abort skips the destructor and leaves the
  // folder.
  static const Scratch scratch;
  return scratch.dir;
}

fs::path WriteInput(const uint8_t* data, size_t size, std::string_view name) {
  fs::path file = ScratchDir() / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", file.c_str());
    std::abort();
  }
  return file;
}

void RequireOneLine(std::string_view message, std::string_view what) {
  if (!message.empty() && message.find('\n') == std::string_view::npos) return;
  std::fprintf(stderr, "fuzz: %.*s is not one line: \"%.*s\"\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(message.size()), message.data());
  std::abort();
}

}  // namespace fuzz
