/*
 * Picks a path from the flag or the environment without touching the disk, then creates that
 * folder and returns it as an absolute path.
 */
#include "engine/platform/data_dir.hpp"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

// A variable set to nothing counts as unset: an empty HOME would otherwise give the relative path
// .local/share/haunt.
std::optional<std::string> NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

fs::path ChooseDataDir(const std::optional<std::string>& flag) {
  if (flag) {
    if (flag->empty()) throw std::runtime_error("data folder: --data-dir is empty");
    return *flag;
  }
  // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored like an unset one.
  if (auto xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) return fs::path(*xdg) / "haunt";
  if (auto home = NonEmptyEnv("HOME")) return fs::path(*home) / ".local" / "share" / "haunt";
  throw std::runtime_error("data folder: neither --data-dir, XDG_DATA_HOME nor HOME is set");
}

}  // namespace

fs::path ResolveDataDir(const std::optional<std::string>& flag) {
  const fs::path dir = ChooseDataDir(flag);
  std::error_code error;
  // The return value is also false for a folder that already exists, so only `error` tells a
  // failure.
  fs::create_directories(dir, error);
  if (error) throw std::runtime_error("data folder " + dir.string() + ": cannot create it: " + error.message());
  return fs::absolute(dir);
}

}  // namespace engine
