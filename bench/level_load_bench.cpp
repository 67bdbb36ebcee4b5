// A level load on one core (run it pinned: taskset -c 0): the scene file read and parsed, its
// templates expanded, its objects built and woken, the navigation mesh made, and the first
// frame, whose Start calls finish the load. Each iteration loads into a fresh session, so
// nothing is cached from the one before; making the session (the store, the services, the
// scene list) is left out of the time.
// BM_LevelLoad/<scene>/baked loads the shipped assets, whose navigation meshes are baked
// beside the scenes (assets/scenes/<scene>.nav); BM_LevelLoad/<scene>/live loads a copy of the
// assets without the bakes, so the mesh is built at load. Goal: 3 ms with the bake.
// BM_LevelLoad/<scene>/again loads the level over itself in a session that has loaded it once.
// BM_LevelLoad/<scene> alone is a scene with nothing to walk on, so no bake.
// BM_LevelNavMesh/<scene> is the navigation mesh's part of the baked load.
// BM_SceneFile/<scene> is the scene file alone, read and parsed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/session.hpp"
#include "engine/navigation/nav_bake.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/scene/scene_list.hpp"
#include "engine/scene/scene_loader.hpp"

namespace {

namespace fs = std::filesystem;

constexpr float kDt = 1.f / 60.f;

// A folder of this process's own, removed at exit.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : path_(fs::temp_directory_path() / ("haunt_level_load_bench_" + std::to_string(::getpid())) / name) {
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_.parent_path(), ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& ShippedAssets() {
  static const fs::path assets = app::FindAssets(std::nullopt);
  return assets;
}

// The shipped assets without the baked meshes.
const fs::path& AssetsWithoutBakes() {
  static const ScratchFolder copy("assets");
  static const bool made = [] {
    fs::copy(ShippedAssets(), copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const fs::directory_entry& e : fs::directory_iterator(copy.path() / "scenes"))
      if (e.path().extension() == ".nav") fs::remove(e.path());
    return true;
  }();
  (void)made;
  return copy.path();
}

// A headless session that will load `scene` from `assets`, keeping its data in `data` and its log quiet.
std::unique_ptr<app::Session> QuietSession(const std::string& scene, const ScratchFolder& data,
                                           const fs::path& assets = ShippedAssets()) {
  app::Options options;
  options.headless = true;
  options.scene = scene;
  options.assets = assets.string();
  options.dataDir = data.path().string();
  auto session = std::make_unique<app::Session>(options, app::Progress::Scratch);
  session->world().log().SetEcho(false);
  return session;
}

void LevelLoad(benchmark::State& state, const std::string& scene, const fs::path& assets, bool baked) {
  static const ScratchFolder data("data");
  for (auto _ : state) {
    state.PauseTiming();
    auto session = QuietSession(scene, data, assets);
    state.ResumeTiming();
    session->Start();
    session->RunFrame(kDt);
    state.PauseTiming();
    if (session->world().FindSystem<engine::NavigationSystem>()->meshIsBaked() != baked) {
      state.SkipWithError(baked ? "the level's bake was not read" : "a bake was read");
      break;  // the loop may not time again once it has failed
    }
    session.reset();
    state.ResumeTiming();
  }
}

// The level loaded again over itself in a running session, as a retry or the next level is: the
// frame it is asked for in, which ends in unloading the old scene and loading the new one, and
// the new one's first frame. The session has read the animator controllers and the templates
// already; the scene file, its objects and the navigation mesh are made again.
void LevelReload(benchmark::State& state, const std::string& scene) {
  static const ScratchFolder data("data-reload");
  for (auto _ : state) {
    state.PauseTiming();
    auto session = QuietSession(scene, data);
    session->Start();
    session->RunFrame(kDt);
    engine::World& world = session->world();
    const engine::Ref<engine::Object> before = world.objects().front().get();  // empty once unloaded
    world.RequestSceneLoad(world.sceneIndex());
    state.ResumeTiming();
    session->RunFrame(kDt);
    session->RunFrame(kDt);
    state.PauseTiming();
    if (before || !world.FindSystem<engine::NavigationSystem>()->meshIsBaked()) {
      state.SkipWithError("the level was not loaded again from its bake");
      break;
    }
    session.reset();
    state.ResumeTiming();
  }
}

// The navigation part of a load: the scene's colliders collected, its bake read (or, with no
// bake, its mesh built) and the crowd made, on the level as loaded.
void LevelNavMesh(benchmark::State& state, const std::string& scene) {
  static const ScratchFolder data("data-navmesh");
  auto session = QuietSession(scene, data);
  session->Start();
  engine::NavigationSystem& navigation = *session->world().FindSystem<engine::NavigationSystem>();
  for (auto _ : state) navigation.Rebuild();
  if (!navigation.meshIsBaked()) state.SkipWithError("the level's bake was not read");
}

void SceneFile(benchmark::State& state, const fs::path& file) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::ReadJsonFile(file, file.filename().string()));
}

// A scene with nothing to walk on (boot, intro) has no bake and one load to measure.
bool RegisterLevels() {
  const engine::SceneList scenes = engine::SceneList::Load(ShippedAssets() / "scenes" / "scenes.json");
  for (int i = 0; i < scenes.count(); ++i) {
    const fs::path& file = scenes.at(i).file;
    const std::string stem = file.stem().string(), name = "BM_LevelLoad/" + stem;
    if (fs::exists(engine::NavBakeFileFor(file))) {
      benchmark::RegisterBenchmark((name + "/baked").c_str(), LevelLoad, stem, ShippedAssets(), true)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((name + "/live").c_str(), LevelLoad, stem, AssetsWithoutBakes(), false)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((name + "/again").c_str(), LevelReload, stem)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_LevelNavMesh/" + stem).c_str(), LevelNavMesh, stem)
          ->Unit(benchmark::kMillisecond);
    } else {
      benchmark::RegisterBenchmark(name.c_str(), LevelLoad, stem, ShippedAssets(), false)
          ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("BM_SceneFile/" + stem).c_str(), SceneFile, file)->Unit(benchmark::kMillisecond);
  }
  return true;
}

const bool kRegistered = RegisterLevels();

}  // namespace
