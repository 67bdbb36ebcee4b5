/*
 * Links the pause menu's level items to components of the current scene. LevelItemsOf decides what
 * to offer and ChooseLevelItem carries out the choice. Both search the world anew instead of
 * keeping pointers, so a choice acts on the scene as it is then, and an item whose component is
 * gone does nothing.
 */
#include "app/pause_transitions.hpp"

#include "engine/core/world.hpp"
#include "game/gameplay/level_scripts/load_next_level.hpp"
#include "game/gameplay/player_meta.hpp"
#include "game/ui/select_level.hpp"

namespace app {

Gameplay::LevelScripts::LoadNextLevel* LevelRestart(const engine::World& world) {
  auto* meta = world.FindComponent<Gameplay::PlayerMeta>();
  return meta ? meta->object().GetComponent<Gameplay::LevelScripts::LoadNextLevel>() : nullptr;
}

std::vector<PauseMenu::Item> LevelItemsOf(const engine::World& world) {
  std::vector<PauseMenu::Item> items;
  if (LevelRestart(world)) items.push_back(PauseMenu::Item::RestartLevel);
  if (world.FindComponent<SelectLevel>()) items.push_back(PauseMenu::Item::LevelSelect);
  return items;
}

void ChooseLevelItem(engine::World& world, PauseMenu::Item item) {
  if (item == PauseMenu::Item::RestartLevel) {
    if (auto* restart = LevelRestart(world)) restart->RestartLevel();
  } else if (item == PauseMenu::Item::LevelSelect) {
    if (auto* select = world.FindComponent<SelectLevel>()) select->object().SetActive(true);
  }
}

}  // namespace app
