/*
 * Works out a level number from the active scene's index and writes it to the label.
 */
#include "game/ui/get_active_scene_index.hpp"

#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"
#include "game/ui/level_labels.hpp"

void GetActiveSceneIndex::Bind(engine::Registry& r) {
  r.Type<GetActiveSceneIndex>().Field("nextScene", &GetActiveSceneIndex::nextScene);
}

void GetActiveSceneIndex::Start() {
  const int i = world().sceneIndex();
  const int n = nextScene ? 1 : 0;
  // With 10 scenes, index 4 shows 3, or 4 with nextScene; index 9 with nextScene reaches 10 and
  // shows 1.
  ShowLevelNumber(*this, i + n < world().sceneCount() ? i + n - 1 : 1);
}
