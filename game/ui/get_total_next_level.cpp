/*
 * Shows the stored running level number on the label, starting from 1 when none is stored.
 */
#include "game/ui/get_total_next_level.hpp"

#include "engine/core/world.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/scene/registry.hpp"
#include "game/gameplay/progress.hpp"
#include "game/ui/level_labels.hpp"

void GetTotalNextLevel::Bind(engine::Registry& r) {
  r.Type<GetTotalNextLevel>().Field("nextScene", &GetTotalNextLevel::nextScene);
}

void GetTotalNextLevel::Start() {
  const int number = Gameplay::Store(world()).GetInt(Gameplay::ProgressKeys::kTotalNextLevel, 1);
  // A stored 7 shows as 7, or as 8 with nextScene.
  ShowLevelNumber(*this, Gameplay::SaturatingAdd(number, nextScene ? 1 : 0));
}
