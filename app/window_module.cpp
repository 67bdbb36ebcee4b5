/*
 * Opens the shared library that sits beside the running executable, looks up the table of
 * functions it exports once for the whole process, and lets OffscreenPictures make its writer
 * through that table on the first Save.
 */
#include "app/window_module.hpp"

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace app {
namespace fs = std::filesystem;

namespace {

fs::path ModulePath() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without the link's target only the bare file name is left, which dlopen seeks on the library
  // search path.
  return ec ? fs::path(kWindowModuleFile) : exe.parent_path() / kWindowModuleFile;
}

const WindowModule& Load() {
  const fs::path path = ModulePath();
  // Never closed: its objects and its audio thread may live until the process ends.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr)
    throw std::runtime_error(std::string("cannot load the window, picture and sound module: ") + dlerror());
  const auto* offered = static_cast<const WindowModule*>(dlsym(module, kWindowModuleSymbol));
  if (offered == nullptr)
    throw std::runtime_error(path.string() + " is not haunt's window module (no " + kWindowModuleSymbol + ")");
  return *offered;
}

}  // namespace

const WindowModule& LoadWindowModule() {
  // If Load throws, the static stays uninitialised and the next call tries again.
  static const WindowModule& module = Load();
  return module;
}

void OffscreenPictures::Save(engine::World& world, int widthPx, int heightPx, const fs::path& file) {
  if (!writer_) writer_ = LoadWindowModule().pictureWriter();
  writer_->Save(world, widthPx, heightPx, file);
}

}  // namespace app
