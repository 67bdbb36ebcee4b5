#pragma once
// The window, OpenGL, fonts and sound live in a module of their own, libhaunt_window.so beside
// the executable, loaded the first time a run needs one of them: a headless run that draws no
// picture starts without SDL, OpenGL, fonts or any audio library. The module's code calls the
// game and the engine in the executable, which exports them.
#include <filesystem>
#include <memory>

namespace engine {
class World;
}

namespace app {

class Session;

// Something the module made; destroying it ends what it started.
class ModuleObject {
 public:
  virtual ~ModuleObject() = default;
};

// The game's window (GameWindow): SDL events in, the world stepped, the frame drawn.
class PlayWindow : public ModuleObject {
 public:
  // One frame; false once the player quit.
  virtual bool Frame() = 0;
  // Writes the --screenshot of the frame last drawn, if it was not taken yet.
  virtual void FinishScreenshot() = 0;
};

// Pictures of the world drawn with no window (software GL, offscreen).
class PictureWriter : public ModuleObject {
 public:
  // The world's current frame at widthPx x heightPx, written to `file` as a PNG; throws
  // std::runtime_error when GL cannot start or the file cannot be written.
  virtual void Save(engine::World& world, int widthPx, int heightPx, const std::filesystem::path& file) = 0;
};

// What the module offers.
struct WindowModule {
  // True when a desktop session is there to open a window on.
  bool (*hasDisplay)();
  // SDL for a windowed run: made first and destroyed last, after the sound and the window.
  std::unique_ptr<ModuleObject> (*startSdl)();
  // The game's sounds (assets/sounds.json) through the audio device while it lives; throws
  // SceneError for a bad sounds file.
  std::unique_ptr<ModuleObject> (*startSound)(engine::World& world, const std::filesystem::path& assetsRoot);
  // Opens the window on the session; throws std::runtime_error when the window or GL cannot start.
  std::unique_ptr<PlayWindow> (*openWindow)(Session& session, bool demo);
  // Opens GL on the first picture.
  std::unique_ptr<PictureWriter> (*pictureWriter)();
};

// The name the module exports its WindowModule under.
inline constexpr const char* kWindowModuleSymbol = "haunt_window_module";
inline constexpr const char* kWindowModuleFile = "libhaunt_window.so";

// The module, loaded on the first call (from beside the executable); throws std::runtime_error
// naming the file and why when it cannot be loaded.
const WindowModule& LoadWindowModule();

// Pictures drawn offscreen, with the module loaded on the first one: a run that takes none
// never loads it.
class OffscreenPictures {
 public:
  void Save(engine::World& world, int widthPx, int heightPx, const std::filesystem::path& file);

 private:
  std::unique_ptr<PictureWriter> writer_;
};

}  // namespace app
