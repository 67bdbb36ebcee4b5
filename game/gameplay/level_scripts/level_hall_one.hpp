#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/scheduler.hpp"
#include "game/gameplay/level_scripts/level_script.hpp"

namespace engine {
class CapsuleCollider;
class ClipPlayer;
class MeshRenderer;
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

// The first hall: two items light their buttons and open the doors, the fan blows the spirit
// past the guards to the front man, who shoots them and is pushed into the fan by the survivor.
class LevelHallOne final : public LevelScript {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.LevelScripts.LevelHallOne";
  static void Bind(engine::Registry& r);

  static constexpr double kButtonLightsAfter = 1.0;
  static constexpr double kSoldierOneDropsAfter = 1.0;
  static constexpr double kSoldierOneVanishesAfter = 2.0;
  static constexpr double kDoorSequenceEndsAfter = 3.0;
  static constexpr double kCornerViewFor = 0.9;
  static constexpr double kFanViewEndsAfter = 1.6;
  static constexpr double kShotsAfter = 1.0;
  static constexpr double kSoldiersDieAfter = 1.75;
  static constexpr double kSurvIdlesAfter = 3.2;
  static constexpr double kPushAfter = 3.5;
  static constexpr double kFrontManIdlesAfter = 4.0;
  static constexpr double kWinScreenAfter = 4.0;
  static constexpr float kCameraGlide = 3.f;
  static constexpr float kPushEase = 3.f;
  static constexpr float kFanReach = 3.f;
  static constexpr float kPushReach = 1.5f;
  static constexpr float kBelowFan = 2.f;
  static constexpr float kSinkSpeed = 3.f;
  static constexpr float kSurvTurn = 3.f;
  static constexpr int kSoldierOneCoins = 100;
  static constexpr int kSoldiersCoins = 200;
  static constexpr int kFrontManCoins = 100;

  void CaptureLeft();
  void CaptureRight();
  void CaptureFan();
  void CaptureFrontMan();

  void Start() override;
  void Validate() const override;

  engine::Ref<engine::ClipPlayer> leftItem;
  engine::Ref<engine::ClipPlayer> rightItem;
  engine::Ref<engine::MeshRenderer> leftButton;
  engine::Ref<engine::MeshRenderer> rightButton;
  std::string buttonMaterial;  // a material by name
  std::vector<engine::Ref<engine::ClipPlayer>> doors;
  engine::Ref<engine::CapsuleCollider> soldierOne;
  engine::Ref<engine::ClipPlayer> secretFloor;
  engine::Ref<engine::Transform> teleport;
  engine::Ref<SetAnimationTrigger> frontMan;
  engine::Ref<engine::Object> fanMarker;
  engine::Ref<engine::Object> frontManMarker;
  engine::Ref<engine::Transform> frontManCamPos;
  std::vector<engine::Ref<engine::ParticleEmitter>> frontManBullets;
  engine::Ref<SetAnimationTrigger> lastSoldier;
  engine::Ref<SetAnimationTrigger> prevSoldier;
  engine::Ref<engine::Object> lastSoldierMarket;
  engine::Ref<engine::Object> prevSoldierMarket;
  engine::Ref<engine::Object> lastSoldierViewZone;
  engine::Ref<engine::Object> prevSoldierViewZone;
  engine::Ref<SetAnimationTrigger> surv;
  engine::Ref<engine::Object> fanArrowMarker;
  engine::Ref<engine::Transform> fan;
  engine::Ref<engine::Object> spoke;
  engine::Ref<Cameras::SmoothFollow> cam;
  engine::Ref<engine::Object> winScreen;
  engine::Ref<engine::Transform> cameraTarget;
  engine::Ref<engine::Transform> cameraTargetCorner;
  engine::Ref<engine::Transform> cameraTargetTp;

 private:
  // The delayed step of an item capture: lights its button, then either opens the doors
  // (both items taken) or hands control back to the spirit.
  void LightButton(engine::MeshRenderer& button);
  bool CheckLeftRightCapture();
  void PlaceSpiritAtTeleport();
  // Takes the view from the follow camera and glides it toward `viewpoint`.
  engine::Subscription TakeCamera(engine::Transform& viewpoint);
  // One frame of the push; false once the front man has reached the fan.
  bool PushStep();
  void FallStep();

  bool _leftCapture = false;
  bool _rightCapture = false;
  engine::Subscription _fanGlide;  // first toward the corner, then toward the teleport point
};

}  // namespace Gameplay::LevelScripts
