#pragma once
#include "engine/core/component.hpp"

namespace engine {
class Registry;
}

namespace Gameplay::LevelScripts {

// The transitions the intro, win and lose screens' buttons call: they update the stored
// progress, report the level left and the level started, and load the next scene.
class LoadNextLevel final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.LevelScripts.LoadNextLevel";
  static void Bind(engine::Registry& r);

  void IntroCompleted();
  void NextLevel();
  void RestartLevel();

  // How many times the random phase draws before it accepts the current level again.
  static constexpr int kMaxRandomDraws = 250;

 private:
  // A level other than `current`, unless every draw hits it.
  int ChooseRandomLevel(int current, int count);
  // Runs `step`; an error is written to the error log and the transition goes on.
  template <class Step>
  void Guarded(Step&& step);
};

}  // namespace Gameplay::LevelScripts
