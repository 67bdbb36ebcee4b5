/*
 * Picks the scene to load from a stored flag: a missing or non-positive value requests the intro,
 * anything else the level StoredLevelIndex returns.
 */
#include "game/gameplay/level_scripts/scene_loader.hpp"

#include "engine/core/world.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/scene/registry.hpp"
#include "game/gameplay/progress.hpp"

namespace Gameplay::LevelScripts {

namespace {
constexpr int kIntroScene = 1;
}

void SceneLoader::Bind(engine::Registry& r) { r.Type<SceneLoader>(); }

void SceneLoader::Start() {
  engine::SettingsStore& store = Store(world());
  if (store.GetInt(ProgressKeys::kIntro, 0) > 0) {
    world().RequestSceneLoad(StoredLevelIndex(world()));
    return;
  }
  // Set before the intro is requested, so a later Start goes to the stored level even if the intro
  // was not finished.
  store.SetInt(ProgressKeys::kIntro, 1);
  world().RequestSceneLoad(kIntroScene);
}

}  // namespace Gameplay::LevelScripts
