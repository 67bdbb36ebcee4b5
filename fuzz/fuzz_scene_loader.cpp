// Arbitrary bytes as a scene file, loaded as the game loads one: every type registered, the
// shipped templates and scene list, the settings and analytics services open. The loader must
// refuse a bad file whole with one SceneError line; a file it takes must then run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/world.hpp"
#include "engine/platform/analytics_client.hpp"
#include "engine/platform/platform_services.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_list.hpp"
#include "engine/scene/scene_loader.hpp"
#include "fuzz/fuzz_input.hpp"
#include "game/register_all.hpp"

namespace {

// A few frames reach Start, the first Update and the scheduler's first pass.
constexpr int kFrames = 3;
constexpr float kDt = 1.f / 60.f;

struct Game {
  engine::Registry registry;
  engine::SceneList scenes = engine::SceneList::Load(fuzz::AssetsRoot() / "scenes" / "scenes.json");
  std::unique_ptr<engine::SceneLoader> loader;

  Game() {
    game::RegisterAllTypes(registry);
    loader = std::make_unique<engine::SceneLoader>(registry, fuzz::AssetsRoot());
  }
};

void RefusedWhole(const engine::SceneError& e, const engine::World& world) {
  fuzz::RequireOneLine(e.what(), "a scene refusal");
  if (world.objects().empty()) return;
  std::fprintf(stderr, "fuzz: a refused scene left %zu objects: %s\n", world.objects().size(), e.what());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game game;
  const auto file = fuzz::WriteInput(data, size, "scene.json");

  engine::World world;
  world.log().SetEcho(false);
  auto settings = engine::SettingsStore::OpenInMemory();
  const auto outbox = fuzz::ScratchDir() / engine::AnalyticsClient::kOutboxFileName;
  engine::AnalyticsClient analytics(outbox, world.clock());
  engine::PlatformServices::Link(world, settings.get(), &analytics);
  game.scenes.Attach(world, *game.loader);
  game::InstallServices(world, fuzz::AssetsRoot());

  try {
    game.loader->Load(world, file, -1);
  } catch (const engine::SceneError& e) {
    RefusedWhole(e, world);
  }
  for (int i = 0; i < kFrames && !world.objects().empty(); ++i) world.Frame(kDt);

  world.UnloadScene();
  engine::PlatformServices::Link(world, nullptr, nullptr);
  std::filesystem::remove(outbox);
  return 0;
}
