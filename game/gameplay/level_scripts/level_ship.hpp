#pragma once
#include <string_view>
#include <vector>

#include "engine/core/ref.hpp"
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

// The ship level: the soldier the spirit takes shoots the other and then himself, the
// spirit comes back for the last soldier, who walks to the bow and jumps, and the
// survivors dance. Every public method is a scene hook starting a timed sequence.
class LevelShip final : public LevelScript {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.LevelScripts.LevelShip";
  static void Bind(engine::Registry& r);

  static constexpr int kCoinsPerBody = 100;
  static constexpr float kLookTurn = 2.f;
  static constexpr double kLookFor = 1.75;
  static constexpr double kAttackerFiresAfter = 1.8;
  static constexpr double kVictimFiresAfter = 2.0;
  static constexpr double kVictimDiesAfter = 2.5;
  static constexpr double kAttackerDiesAfter = 3.0;
  static constexpr double kSpiritBackAfter = 4.0;
  static constexpr double kJumpArmedAfter = 0.5;
  static constexpr double kFinalViewArmedAfter = 1.5;
  static constexpr double kCameraGlideFor = 2.0;
  static constexpr float kCameraGlide = 3.f;
  static constexpr double kWinScreenAfter = 4.0;

  void CaptureLeftSoldier();
  void CaptureRightSoldier();
  void CaptureLastSoldier();
  void FinalCameraPosition();

  void Validate() const override;
  void Start() override;

  engine::Ref<engine::Transform> leftSoldier;
  engine::Ref<engine::Transform> rightSoldier;
  engine::Ref<engine::ParticleEmitter> leftSoldierBullet;
  engine::Ref<engine::ParticleEmitter> rightSoldierBullet;
  engine::Ref<engine::Object> leftViewZone;
  engine::Ref<engine::Object> rightViewZone;
  engine::Ref<engine::Object> leftMarker;
  engine::Ref<engine::Object> rightMarker;
  engine::Ref<engine::Transform> lastSoldier;
  engine::Ref<engine::Object> lastSoldierMarker;
  engine::Ref<engine::Transform> lastSoldierTarget;
  engine::Ref<engine::Object> lastSoldierViewZone;
  engine::Ref<engine::Object> spoke;
  engine::Ref<Cameras::SmoothFollow> cam;
  engine::Ref<engine::Transform> cameraPosition;
  engine::Ref<engine::Transform> finalCameraPosition;
  std::vector<engine::Ref<SetAnimationTrigger>> survivals;
  engine::Ref<engine::Object> winScreen;
  engine::Ref<engine::Object> arrowOne;
  engine::Ref<engine::Object> arrowTwo;
  engine::Ref<engine::Object> arrowThree;

 private:
  void CaptureOneSoldier(engine::Transform& attackSoldier, engine::Transform& victimSoldier,
                         engine::Object& attackViewZone, engine::Object& victimViewZone,
                         engine::ParticleEmitter& attackBullets, engine::ParticleEmitter& victimBullets);
  // The soldier goals are done with whichever soldier was taken.
  void HideSoldierGoals();
};

}  // namespace Gameplay::LevelScripts
