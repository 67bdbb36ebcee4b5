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
  try {
    step();
  } catch (const std::exception& e) {
    world().log().Error(e.what());
  }
}

void LoadNextLevel::IntroCompleted() {
  engine::SettingsStore& store = Store();
  store.SetInt(Keys::kLevelIndex, kFirstLevelIndex);
  store.SetInt(Keys::kTotalNextLevel, 1);
  world().RequestSceneLoad(kFirstLevelIndex);
}

void LoadNextLevel::NextLevel() {
  engine::SettingsStore& store = Store();
  engine::World& w = world();
  const int levelIndex = store.GetInt(Keys::kLevelIndex, kFirstLevelIndex);
  const int totalPlays = store.GetInt(Keys::kTotalPlays, 0);
  const int levelNumber = store.GetInt(Keys::kTotalNextLevel, 1);
  const int loopCount = store.GetInt(Keys::kLoopCount, 0);
  int loop = loopCount + 1;

  Guarded([&] {
    int seconds = SecondsOnLevel(w);
    SendAnalyticsEvent::SendLevelEnd(w.log(), w.sceneName(), levelNumber, loop, totalPlays, seconds,
                                     SendAnalyticsEvent::LevelFinishResult::Win);
  });

  const int count = w.sceneCount();
  int next;
  if (loop < 2) {
    next = levelIndex + 1;
    if (next >= count) {  // the last level of the first pass was just won
      loop = loopCount + 2;
      store.SetInt(Keys::kLoopCount, loop);
      next = kFirstLevelIndex;
    }
  } else {
    next = ChooseRandomLevel(count);
  }

  store.SetInt(Keys::kLevelIndex, next);
  if (store.GetInt(Keys::kMaxLevelIndex, 0) < next) store.SetInt(Keys::kMaxLevelIndex, next);
  Movement::CharacterMovement::Locked = false;

  Guarded([&] {
    store.SetInt(Keys::kTotalPlays, totalPlays + 1);
    store.SetInt(Keys::kTotalNextLevel, levelNumber + 1);
    SendAnalyticsEvent::SendLevelStart(w.log(), w.sceneNameAt(next), levelNumber + 1, loop, totalPlays + 1);
  });
  w.RequestSceneLoad(next);
}

int LoadNextLevel::ChooseRandomLevel(int count) {
  const int current = Store().GetInt(Keys::kLevelIndex, kFirstLevelIndex);
  int next = current;
  for (int draw = 0; draw < kMaxRandomDraws; ++draw) {
    next = world().random().Range(kFirstLevelIndex, count);
    if (next != current) break;
  }
  return next;
}

void LoadNextLevel::RestartLevel() {
  engine::SettingsStore& store = Store();
  engine::World& w = world();
  Guarded([&] {
    const int totalPlays = store.GetInt(Keys::kTotalPlays, 0);
    const int loopCount = store.GetInt(Keys::kLoopCount, 0);
    const int seconds = SecondsOnLevel(w);
    store.SetInt(Keys::kTotalPlays, totalPlays + 1);
    SendAnalyticsEvent::SendLevelEnd(w.log(), w.sceneName(), store.GetInt(Keys::kLevelIndex, kFirstLevelIndex),
                                     loopCount + 1, totalPlays, seconds, SendAnalyticsEvent::LevelFinishResult::Lose);
    SendAnalyticsEvent::SendLevelStart(w.log(), w.sceneName(), store.GetInt(Keys::kTotalNextLevel, 0), loopCount + 1,
                                       totalPlays);
  });
  Movement::CharacterMovement::Locked = false;
  w.RequestSceneLoad(store.GetInt(Keys::kLevelIndex, kFirstLevelIndex));
}

}  // namespace Gameplay::LevelScripts
