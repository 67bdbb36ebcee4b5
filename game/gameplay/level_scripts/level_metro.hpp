#pragma once
#include <string_view>

#include "engine/core/ref.hpp"
#include "engine/core/scheduler.hpp"
#include "game/gameplay/level_scripts/level_script.hpp"

namespace engine {
class Collider;
class Object;
class Registry;
class Transform;
}  // namespace engine

namespace Cameras {
class SmoothFollow;
}  // namespace Cameras

namespace Gameplay::LevelScripts {

// The metro level: two survivors slap each other on the platform; capturing the first makes
// him slap the second through the glass and die, and sends the soldier creeping to the banana
// at the platform's edge. Capture the banana before he reaches it and he slips in front of the
// train; let him reach it and he turns his gun on the survivor.
class LevelMetro final : public LevelScript {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.LevelScripts.LevelMetro";
  static void Bind(engine::Registry& r);

  static constexpr int kCoinsPerStep = 100;
  static constexpr double kSlapEvery = 3.5;
  static constexpr float kCameraGlide = 3.f;
  static constexpr double kGlassBreaksAfter = 0.3;
  static constexpr double kSlapperDiesAfter = 0.6;
  static constexpr double kReleaseAfter = 2.0;
  static constexpr float kSlowMotion = 0.2f;
  static constexpr float kCreepSpeed = 1.f;
  static constexpr float kRunSpeed = 6.f;
  static constexpr double kBoardsTrainAfter = 2.4;
  static constexpr double kGoneAfter = 2.5;
  static constexpr float kAimTurn = 3.f;
  static constexpr double kDanceAfter = 2.0;
  static constexpr double kWinScreenAfter = 8.0;

  void CaptureSurv();
  void CaptureBanana();
  void CheckBananaCaptured();

  void Validate() const override;
  void Start() override;

  engine::Ref<engine::Transform> surv1;
  engine::Ref<engine::Transform> surv2;
  engine::Ref<engine::Transform> banana;
  engine::Ref<engine::Object> bananaMarker;
  engine::Ref<engine::Collider> bananaCollider;
  engine::Ref<engine::Transform> soldier;
  engine::Ref<engine::Transform> train;
  engine::Ref<engine::Transform> bananaCameraTarget;
  engine::Ref<engine::Transform> cameraTarget2;
  engine::Ref<engine::Object> spoke;
  engine::Ref<Cameras::SmoothFollow> cam;
  engine::Ref<engine::Object> surv1Marker;
  engine::Ref<engine::Collider> surv1Collider;
  engine::Ref<engine::Transform> glass;
  engine::Ref<engine::Object> winScreen;
  engine::Ref<engine::Object> loseScreen;
  engine::Ref<engine::Object> moveScreen;
  engine::Ref<engine::Object> solAttention;
  engine::Ref<engine::Object> arrowOne;
  engine::Ref<engine::Object> arrowTwo;

 private:
  // Each survivor in turn slaps the other; `surv1Slaps` says whose turn it is.
  void Slap(bool& surv1Slaps);
  bool BothIdle() const;
  void SlapThroughGlass(engine::Subscription glide);
  void ReleaseWithSlowSoldier();
  // The soldier's animator playback, agent speed and acceleration together.
  void PaceSoldier(float playback, float speed);

  engine::Subscription _opleuxa;
  bool bananaCaptured = false;
};

}  // namespace Gameplay::LevelScripts
