#include "game/gameplay/progress.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/core/world.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/gameplay/player_meta.hpp"

namespace Gameplay {

engine::SettingsStore& Store() {
  engine::SettingsStore* store = engine::SettingsStore::Shared();
  if (!store) throw std::runtime_error("settings store: none is open");
  return *store;
}

int SecondsOnLevel(engine::World& world) {
  PlayerMeta& meta = PlayerMeta::Current();
  if (!meta.LevelStartTime) return 0;
  return static_cast<int>(engine::SecondsBetween(*meta.LevelStartTime, world.clock().Now()));
}

bool IsBlank(std::string_view key) {
  return std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace Gameplay
