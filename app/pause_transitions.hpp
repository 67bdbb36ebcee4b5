#pragma once
// The pause menu's level items go through the game's own transitions, found in the current
// scene, so that progress and analytics are the same whichever way the player restarts or
// picks a level, and the menu offers only what the scene can do.
#include <vector>

#include "app/pause_menu.hpp"

namespace engine {
class World;
}  // namespace engine

namespace Gameplay::LevelScripts {
class LoadNextLevel;
}  // namespace Gameplay::LevelScripts

namespace app {

// The transitions that Restart level calls: those on the HUD that carries the level's
// PlayerMeta; null in a scene that is no level (the intro has transitions but no PlayerMeta,
// and restarting there would jump to the stored level instead).
Gameplay::LevelScripts::LoadNextLevel* LevelRestart(const engine::World& world);

// In menu order: Restart level in a level (its HUD carries the level's PlayerMeta and its
// transitions), Level select in a scene with a level-select screen.
std::vector<PauseMenu::Item> LevelItemsOf(const engine::World& world);

// Restart level: the HUD's RestartLevel, as the lose screen's button calls it. Level select:
// the level-select screen shown, its buttons making the jump. Nothing where the scene cannot.
void ChooseLevelItem(engine::World& world, PauseMenu::Item item);

}  // namespace app
