#pragma once
// The stored progress: keys of the settings store, the seconds spent on a level, and the guards
// that keep damaged or extreme stored values playable.
#include <string_view>

namespace engine {
class SettingsStore;
class World;
}  // namespace engine

namespace Gameplay {

namespace ProgressKeys {
inline constexpr std::string_view kIntro = "Intro";
inline constexpr std::string_view kLevelIndex = "LevelIndex";
inline constexpr std::string_view kTotalPlays = "TotalPlays";
inline constexpr std::string_view kTotalNextLevel = "TotalNextLevel";
inline constexpr std::string_view kLoopCount = "LoopCount";
inline constexpr std::string_view kMaxLevelIndex = "MaxLevelIndex";
inline constexpr std::string_view kCoins = "Coins";
}  // namespace ProgressKeys

// Scene-list index of the first level (0 is the boot scene, 1 the intro).
inline constexpr int kFirstLevelIndex = 2;

// The settings store linked to `world`; throws std::runtime_error when none is.
engine::SettingsStore& Store(const engine::World& world);

// The stored "LevelIndex" held to the levels of the scene list, so that a damaged or stale value
// never strands the player on a scene that does not exist (or on the boot scene). A value it
// has to move is one line in the error log.
int StoredLevelIndex(engine::World& world);

// a + b held at the ends of int: coins and counters stay at the limit instead of wrapping.
int SaturatingAdd(int a, int b);

// Whole seconds since the scene's PlayerMeta recorded the level start (0 when it did not);
// throws std::runtime_error when the scene holds no PlayerMeta.
int SecondsOnLevel(engine::World& world);

// Flag keys named in scene data: blank means null, empty or white space only.
bool IsBlank(std::string_view key);

}  // namespace Gameplay
