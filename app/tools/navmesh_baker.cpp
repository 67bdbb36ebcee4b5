// navmesh_baker: bakes the navigation mesh of every scene of the scene list into a file beside
// it (assets/scenes/<scene>.nav), so that a level load reads its mesh instead of building it.
//
//   navmesh_baker [--check] [ASSETS]
//
// Each scene is loaded as the game loads it (headless, on fresh progress) and its mesh built
// from the colliders it then has; a bake is written only when its bytes change, and removed
// from a scene that has nothing to walk on. --check writes nothing, and fails naming every
// bake that is missing or out of date, or that loading its scene did not read. ASSETS defaults to the assets the game
// finds.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "engine/core/quote.hpp"
#include "engine/navigation/nav_bake.hpp"
#include "engine/navigation/navigation_system.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRebakeCommand = "cmake --build build --target bake_navmesh";

// A folder of the process's own for the sessions' log and outbox, removed with it.
class ScratchData {
 public:
  ScratchData() : path_(fs::temp_directory_path() / ("haunt_navmesh_baker_" + std::to_string(::getpid()))) {}
  ~ScratchData() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// What loading a scene makes of its navigation: the bake it should have (nothing when it has
// nothing to walk on), and whether the load read the bake that is there.
struct SceneNavigation {
  std::optional<std::string> bake;
  bool readBake = false;
};

SceneNavigation Load(const fs::path& assets, int index, const fs::path& data) {
  app::Options options;
  options.headless = true;
  options.scene = std::to_string(index);
  options.assets = assets.string();
  options.dataDir = data.string();
  app::Session session(options, app::Progress::Scratch);
  session.world().log().SetEcho(false);  // an out-of-date bake says so: it is what is being made again
  session.Start();
  const engine::NavigationSystem& navigation = *session.world().FindSystem<engine::NavigationSystem>();
  return {engine::BakeNavMesh(navigation.boxes(), navigation.settings()), navigation.meshIsBaked()};
}

std::optional<std::string> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + engine::Quote(file.string()));
}

// What the bake of one scene needs doing, done unless only checking; false when it was stale.
bool Bake(const fs::path& file, const SceneNavigation& scene, bool checkOnly) {
  const std::optional<std::string> present = ReadFile(file);
  const std::optional<std::string>& wanted = scene.bake;
  const std::string name = file.filename().string();
  if (present == wanted && (!wanted || scene.readBake)) {
    if (!checkOnly) std::printf("%s: %s\n", name.c_str(), wanted ? "up to date" : "nothing to walk on, no bake");
    return true;
  }
  const char* what = !wanted             ? "is not wanted: the scene has nothing to walk on"
                     : !present          ? "is missing"
                     : present != wanted ? "is out of date"
                                         : "is up to date, but loading the scene did not read it";
  if (checkOnly || present == wanted) {
    std::fprintf(stderr, "%s %s\n", file.string().c_str(), what);
    return false;
  }
  if (wanted) {
    WriteFile(file, *wanted);
    std::printf("%s: written (%zu bytes)\n", name.c_str(), wanted->size());
  } else {
    fs::remove(file);
    std::printf("%s: removed (the scene has nothing to walk on)\n", name.c_str());
  }
  return true;
}

int Run(const std::vector<std::string>& args) {
  bool checkOnly = false;
  std::optional<std::string> assetsFlag;
  for (const std::string& arg : args) {
    if (arg == "--check")
      checkOnly = true;
    else if (!arg.starts_with("-") && !assetsFlag)
      assetsFlag = arg;
    else
      throw std::invalid_argument("unexpected argument " + engine::Quote(arg) +
                                  " (usage: navmesh_baker [--check] [ASSETS])");
  }
  const fs::path assets = app::FindAssets(assetsFlag);
  const engine::SceneList scenes = engine::SceneList::Load(assets / "scenes" / "scenes.json");
  const ScratchData data;
  bool current = true;
  for (int i = 0; i < scenes.count(); ++i) {
    const fs::path file = engine::NavBakeFileFor(scenes.at(i).file);
    current = Bake(file, Load(assets, i, data.path()), checkOnly) && current;
  }
  if (!current) std::fprintf(stderr, "navmesh_baker: bake them again with: %s\n", kRebakeCommand);
  return current ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "navmesh_baker: %s\n", engine::OneLine(e.what()).c_str());
    return 1;
  }
}
