/*
 * Moves the player between scenes by updating the stored progress and then requesting a scene
 * load. NextLevel reads the old counters, reports the win and picks the next index, in order
 * during the first pass and at random afterwards. RestartLevel reports a loss and loads the stored
 * index again. Both report inside Guarded, so a failed report does not keep the next scene from
 * loading.
 */
#include "game/gameplay/level_scripts/load_next_level.hpp"

#include <exception>

#include "engine/core/world.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/scene/registry.hpp"
#include "game/analytics/send_analytics_event.hpp"
#include "game/gameplay/progress.hpp"
#include "game/movement/character_movement.hpp"

namespace Gameplay::LevelScripts {

using Analytics::SendAnalyticsEvent;
namespace Keys = ProgressKeys;

void LoadNextLevel::Bind(engine::Registry& r) {
  r.Type<LoadNextLevel>()
      .Method("IntroCompleted", &LoadNextLevel::IntroCompleted)
      .Method("NextLevel", &LoadNextLevel::NextLevel)
      .Method("RestartLevel", &LoadNextLevel::RestartLevel);
}

template <class Step>
void LoadNextLevel::Guarded(Step&& step) {
  // Stops only exceptions derived from std::exception; anything else still reaches the caller.
  try {
    step();
  } catch (const std::exception& e) {
    world().log().Error(e.what());
  }
}

void LoadNextLevel::IntroCompleted() {
  engine::SettingsStore& store = Store(world());
  {
    // The inner scope ends the transaction before the load is requested.
    engine::SettingsStore::Transaction transition(store);
    store.SetInt(Keys::kLevelIndex, kFirstLevelIndex);
    store.SetInt(Keys::kTotalNextLevel, 1);
  }
  world().RequestSceneLoad(kFirstLevelIndex);
}

void LoadNextLevel::NextLevel() {
  engine::World& w = world();
  engine::SettingsStore& store = Store(w);
  const int levelIndex = StoredLevelIndex(w);
  const int totalPlays = store.GetInt(Keys::kTotalPlays, 0);
  const int levelNumber = store.GetInt(Keys::kTotalNextLevel, 1);
  const int loopCount = store.GetInt(Keys::kLoopCount, 0);
  int loop = SaturatingAdd(loopCount, 1);

  Guarded([&] {
    int seconds = SecondsOnLevel(w);
    SendAnalyticsEvent::SendLevelEnd(w, w.sceneName(), levelNumber, loop, totalPlays, seconds,
                                     SendAnalyticsEvent::LevelFinishResult::Win);
  });

  // A crash part way through must not leave the pass, the level and the counters out of step.
  engine::SettingsStore::Transaction transition(store);
  const int count = w.sceneCount();
  int next;
  // True only while the stored loop count is 0. With 10 scenes, winning index 8 leads to 9;
  // winning 9 gives 10, past the end, so the count becomes 2 and play returns to kFirstLevelIndex.
  // Later wins then take the random branch.
  if (loop < 2) {
    next = levelIndex + 1;
    if (next >= count) {  // the last level of the first pass was just won
      loop = SaturatingAdd(loopCount, 2);
      store.SetInt(Keys::kLoopCount, loop);
      next = kFirstLevelIndex;
    }
  } else {
    next = ChooseRandomLevel(levelIndex, count);
  }

  store.SetInt(Keys::kLevelIndex, next);
  // Only ever raised, so a random pick of a lower level leaves it alone.
  if (store.GetInt(Keys::kMaxLevelIndex, 0) < next) store.SetInt(Keys::kMaxLevelIndex, next);
  // Locked is static, so loading another scene would not reset it.
  Movement::CharacterMovement::Locked = false;

  Guarded([&] {
    const int plays = SaturatingAdd(totalPlays, 1);
    const int number = SaturatingAdd(levelNumber, 1);
    // Both counters are written before the report, so they advance even if sending it throws.
    store.SetInt(Keys::kTotalPlays, plays);
    store.SetInt(Keys::kTotalNextLevel, number);
    SendAnalyticsEvent::SendLevelStart(w, w.sceneNameAt(next), number, loop, plays);
  });
  w.RequestSceneLoad(next);
}

int LoadNextLevel::ChooseRandomLevel(int current, int count) {
  int next = current;
  // With a single level to choose from, every draw returns the current one; the cap keeps this
  // from looping forever.
  for (int draw = 0; draw < kMaxRandomDraws; ++draw) {
    next = world().random().Range(kFirstLevelIndex, count);
    if (next != current) break;
  }
  return next;
}

void LoadNextLevel::RestartLevel() {
  engine::World& w = world();
  engine::SettingsStore& store = Store(w);
  // Read outside the guarded step because the load below needs it even when reporting fails.
  const int levelIndex = StoredLevelIndex(w);
  Guarded([&] {
    const int totalPlays = store.GetInt(Keys::kTotalPlays, 0);
    const int loop = SaturatingAdd(store.GetInt(Keys::kLoopCount, 0), 1);
    const int seconds = SecondsOnLevel(w);
    // A loss raises the play total alone; the level index, level number and loop count stay as
    // they were.
    store.SetInt(Keys::kTotalPlays, SaturatingAdd(totalPlays, 1));
    SendAnalyticsEvent::SendLevelEnd(w, w.sceneName(), levelIndex, loop, totalPlays, seconds,
                                     SendAnalyticsEvent::LevelFinishResult::Lose);
    SendAnalyticsEvent::SendLevelStart(w, w.sceneName(), store.GetInt(Keys::kTotalNextLevel, 0), loop, totalPlays);
  });
  Movement::CharacterMovement::Locked = false;
  w.RequestSceneLoad(levelIndex);
}

}  // namespace Gameplay::LevelScripts
