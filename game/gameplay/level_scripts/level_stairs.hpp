#pragma once
#include <string_view>

#include "engine/core/ref.hpp"
#include "game/gameplay/level_scripts/level_script.hpp"

namespace engine {
class Collider;
class Object;
class ParticleEmitter;
class Registry;
class Transform;
}  // namespace engine

namespace Cameras {
class SmoothFollow;
}  // namespace Cameras

namespace Movement {
class RotateObjectZ;
}  // namespace Movement

namespace Gameplay::LevelScripts {

// The stairs level: the captured survivor pushes the first soldier down the stairs, the
// second soldier takes aim and fires, and time freezes mid-shot so the released spirit can
// reach the fan; taking the fan resumes time, blows the second soldier off and wins.
class LevelStairs final : public LevelScript {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.LevelScripts.LevelStairs";
  static void Bind(engine::Registry& r);

  static constexpr float kTurn = 3.f;
  static constexpr float kCameraGlide = 3.f;
  static constexpr int kCoinsPerSoldier = 100;
  static constexpr int kDanceCoins = 200;

  static constexpr double kPushAfter = 0.7;
  static constexpr double kAimAfterPush = 1.0;
  static constexpr double kCrouchAfter = 1.5;
  static constexpr double kShotAfter = 2.1;
  static constexpr double kFreezeAfter = 2.3;
  static constexpr double kReleaseAfter = 2.5;

  // The high view over the stairs that the released spirit is steered with.
  static constexpr float kReleaseHeight = 22.5f;
  static constexpr float kReleaseTargetOffsetHeight = -3.f;
  static constexpr float kReleaseTargetOffsetZ = 3.5f;
  static constexpr float kReleaseHeightOffset = 5.7f;

  static constexpr float kFanBlowSpeed = -1800.f;
  static constexpr double kSecondFallAfter = 1.0;
  static constexpr double kDanceAfter = 3.0;
  static constexpr double kWinScreenAfter = 7.0;

  void CaptureSurvival();
  void CaptureSoldier();

  void Validate() const override;

  engine::Ref<engine::Transform> firstSurv;
  engine::Ref<engine::Transform> secondSurv;
  engine::Ref<engine::Transform> firstSoldier;
  engine::Ref<engine::Transform> secondSoldier;
  engine::Ref<engine::Object> spoke;
  engine::Ref<Cameras::SmoothFollow> cam;
  engine::Ref<engine::Transform> camTarget1;
  engine::Ref<engine::Transform> camTarget2;
  engine::Ref<engine::Transform> teleport;
  engine::Ref<Movement::RotateObjectZ> fan;
  engine::Ref<engine::Object> fanMarker;
  engine::Ref<engine::Collider> fanTrigger;
  engine::Ref<engine::Object> winScreen;
  engine::Ref<engine::Object> attention;
  engine::Ref<engine::ParticleEmitter> bullets;

 private:
  void Push();
  void Shoot();
  void Freeze();
  void Release();
  void SetSecondSoldierPlayback(float speed);
};

}  // namespace Gameplay::LevelScripts
