#pragma once
#include <string_view>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/scheduler.hpp"
#include "game/gameplay/level_scripts/level_script.hpp"

namespace engine {
class Object;
class ParticleEmitter;
class Registry;
class Transform;
}  // namespace engine

namespace Cameras {
class SmoothFollow;
}  // namespace Cameras

namespace Gameplay {
class SetAnimationTrigger;
}  // namespace Gameplay

namespace Gameplay::LevelScripts {

// The pig level: taking the pig, or killing both soldiers, wins; the survivor who attacks the
// lower soldier gets shot by the upper one and loses; the siren head draws the first
// soldier's fire until it kills him. Every method is a scene hook starting a timed sequence.
class LevelPig final : public LevelScript {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.LevelScripts.LevelPig";
  static void Bind(engine::Registry& r);

  static constexpr int kCoinsPerBody = 100;
  static constexpr double kSoldiersDieAfter = 1.2;
  static constexpr double kDanceAfter = 1.0;
  static constexpr double kWinScreenAfter = 4.0;
  static constexpr float kCameraGlide = 3.f;
  static constexpr float kUpperSoldierTurn = 5.f;
  static constexpr double kLowerSoldierFallsAfter = 1.35;
  static constexpr double kUpperSoldierFiresAfter = 1.85;
  static constexpr double kAttackerDiesAfter = 2.25;
  static constexpr double kLoseScreenAfter = 6.0;
  static constexpr float kFirstSoldierTurn = 3.f;
  static constexpr double kFirstSoldierShotEvery = 0.75;

  void CapturePig();
  // Each call runs a whole win sequence of its own: callers decide when the level is won.
  void Win();
  void KillSoldierUp();
  void KillSoldierDown();
  void SurvPushSoldier();
  void CaptureSirenHead();
  void SirenHeadKillSoldier();
  void SpokeLeaveSirenHead();

  void Validate() const override;

  engine::Ref<engine::Object> pig;
  engine::Ref<Cameras::SmoothFollow> cameraFollow;
  engine::Ref<engine::Transform> cameraTarget;
  std::vector<engine::Ref<SetAnimationTrigger>> soldiers;
  std::vector<engine::Ref<SetAnimationTrigger>> survivals;
  engine::Ref<engine::Object> winScreen;
  engine::Ref<engine::Object> solderUp;
  engine::Ref<engine::ParticleEmitter> solderUpBullet;
  engine::Ref<engine::Object> soldierDown;
  engine::Ref<engine::Object> attackSurv;
  engine::Ref<engine::Object> loseScreen;
  engine::Ref<engine::Transform> sirenHead;
  engine::Ref<engine::Transform> firstSoldier;
  engine::Ref<engine::ParticleEmitter> firstSoldierBullets;

  bool solderUpKilled = false;
  bool soldierDownKilled = false;

 private:
  static const int LeaveBody;

  // Kills `soldier` once, then wins if the other is dead too.
  void KillSoldier(bool& killed, engine::Object& soldier);
  // Fires the trigger on each body in turn, paying for each (an empty entry is still paid).
  void TriggerEachAndPay(const std::vector<engine::Ref<SetAnimationTrigger>>& bodies, int animationHash);

  engine::Subscription _firstSoldierDefenceDips;
  engine::Subscription _firstSoldierDefenceShootDips;
};

}  // namespace Gameplay::LevelScripts
