/*
 * Reads stored progress and keeps extreme numbers within usable limits. Store gives access to the
 * settings or throws, StoredLevelIndex clamps what it reads through it, and the arithmetic helpers
 * saturate instead of overflowing. SecondsOnLevel relies on PlayerMeta having recorded a start
 * time earlier.
 */
#include "game/gameplay/progress.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/platform_services.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/gameplay/player_meta.hpp"

namespace Gameplay {

namespace {

using Limits = std::numeric_limits<int>;

int SaturatingInt(double value) {
  // The negated comparison also catches NaN, which then fails value > 0 and gives 0. Casting NaN
  // or a value beyond int's range would be undefined behaviour.
  if (!(value < static_cast<double>(Limits::max()))) return value > 0 ? Limits::max() : 0;
  return value > static_cast<double>(Limits::min()) ? static_cast<int>(value) : Limits::min();
}

}  // namespace

engine::SettingsStore& Store(const engine::World& world) {
  engine::SettingsStore* store = engine::PlatformServices::SettingsOf(world);
  if (!store) throw std::runtime_error("settings store: none is open");
  return *store;
}

int StoredLevelIndex(engine::World& world) {
  const int stored = Store(world).GetInt(ProgressKeys::kLevelIndex, kFirstLevelIndex);
  // The max keeps the bounds in order, as std::clamp requires, even when the list has fewer than
  // three scenes. With 5 scenes the last level is 4, so a stored 9 becomes 4.
  const int lastLevel = std::max(kFirstLevelIndex, world.sceneCount() - 1);
  const int level = std::clamp(stored, kFirstLevelIndex, lastLevel);
  if (level != stored) {
    world.log().Error("progress: stored LevelIndex " + std::to_string(stored) + " is outside the levels (scenes " +
                      std::to_string(kFirstLevelIndex) + " to " + std::to_string(lastLevel) + "); loading scene " +
                      std::to_string(level));
  }
  return level;
}

int SaturatingAdd(int a, int b) {
  // Widening one operand makes the whole sum 64-bit, so it cannot overflow before the clamp.
  const int64_t sum = int64_t{a} + b;
  return static_cast<int>(std::clamp<int64_t>(sum, Limits::min(), Limits::max()));
}

int SecondsOnLevel(engine::World& world) {
  PlayerMeta& meta = PlayerMeta::Current();
  if (!meta.LevelStartTime) return 0;
  return SaturatingInt(engine::SecondsBetween(*meta.LevelStartTime, world.clock().Now()));
}

bool IsBlank(std::string_view key) {
  // An empty key counts as blank because all_of is true for an empty range. The unsigned char
  // parameter keeps negative values away from isspace, where they would be undefined.
  return std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace Gameplay
