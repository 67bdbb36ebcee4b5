/*
 * Builds the level menu from one button and jumps to the level that is clicked. Start clones
 * defButton for the later levels, and SetUpButton gives a button its number and a listener that
 * carries its scene index. A click runs LoadTargetScene, which records the play being left, stores
 * the new index and requests the scene.
 */
#include "game/ui/select_level.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/scene/registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text_label.hpp"
#include "game/analytics/send_analytics_event.hpp"
#include "game/gameplay/player_meta.hpp"
#include "game/gameplay/progress.hpp"
#include "game/movement/character_movement.hpp"

using Analytics::SendAnalyticsEvent;
namespace Keys = Gameplay::ProgressKeys;

void SelectLevel::Bind(engine::Registry& r) { r.Type<SelectLevel>().Required("defButton", &SelectLevel::defButton); }

void SelectLevel::Start() {
  engine::Object& first = defButton->object();
  const int count = world().sceneCount();
  // Clones first, so that they do not copy the first button's listener.
  for (int i = Gameplay::kFirstLevelIndex + 1; i < count; ++i)
    SetUpButton(world().Clone(first, defButton->parent()), i);
  SetUpButton(first, Gameplay::kFirstLevelIndex);
}

void SelectLevel::SetUpButton(engine::Object& button, int sceneIndex) {
  // Scene index 5 is labelled 4, the numbering GetActiveSceneIndex also uses.
  if (auto* label = button.GetComponentInChildren<engine::TextLabel>()) label->SetText(std::to_string(sceneIndex - 1));
  auto* clickable = button.GetComponent<engine::Button>();
  if (!clickable) return;
  // The listener holds a Ref rather than a bare this, so a click after the component is gone does
  // nothing.
  engine::Ref<SelectLevel> self(this);
  clickable->AddListener([self, sceneIndex] {
    if (SelectLevel* s = self.Get()) {
      // A failed jump is reported like any failed click: logged, and the screen stays.
      try {
        s->LoadTargetScene(sceneIndex);
      } catch (const std::exception& e) {
        s->world().log().Error(e.what());
      }
    }
  });
}

void SelectLevel::LoadTargetScene(int index) {
  engine::World& w = world();
  engine::SettingsStore& store = Gameplay::Store(w);
  // The jump's play count and level go to disk together or not at all.
  engine::SettingsStore::Transaction transition(store);
  // Only a level with a start time counts as a play being left. A failure in this block is logged
  // and the jump still goes ahead.
  if (Gameplay::PlayerMeta::Current().LevelStartTime) {
    try {
      const int totalPlays = store.GetInt(Keys::kTotalPlays, 0);
      const int loopCount = store.GetInt(Keys::kLoopCount, 0);
      const int seconds = Gameplay::SecondsOnLevel(w);
      // totalPlays was read before this, so a stored 4 is saved as 5 but sent as 4.
      store.SetInt(Keys::kTotalPlays, Gameplay::SaturatingAdd(totalPlays, 1));
      SendAnalyticsEvent::SendLevelEnd(w, w.sceneName(), totalPlays, Gameplay::SaturatingAdd(loopCount, 1), totalPlays,
                                       seconds, SendAnalyticsEvent::LevelFinishResult::Leave);
    } catch (const std::exception& e) {
      w.log().Error(e.what());
    }
  }
  // With 10 scenes, an index of 12 becomes 9.
  const int target = std::clamp(index, Gameplay::kFirstLevelIndex, w.sceneCount() - 1);
  store.SetInt(Keys::kLevelIndex, target);
  w.RequestSceneLoad(target);
  // Locked is static, so left set it would freeze the next level's character. Coming last, it
  // stays as it was when a step above throws out of the jump.
  Movement::CharacterMovement::Locked = false;
}
