#pragma once
#include <string_view>
#include <vector>

#include "engine/core/ref.hpp"
#include "game/gameplay/level_scripts/level_script.hpp"

namespace engine {
class Animator;
class ClipPlayer;
class Object;
class Registry;
class Transform;
}  // namespace engine

namespace Cameras {
class SmoothFollow;
}  // namespace Cameras

namespace Movement {
class NavMeshAgentMoving;
}  // namespace Movement

namespace Gameplay::LevelScripts {

// The guillotine level, a rope contest: the soldier at the control panel drops the blade on
// the rope and the player's team wins; taking one of the team's own survivors lets go of the
// rope and the other side wins. Every method is a scene hook starting a timed sequence, and
// none guards against a second call: each call plays its whole sequence again.
class LevelGuillotine final : public LevelScript {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.LevelScripts.LevelGuillotine";
  static void Bind(engine::Registry& r);

  static constexpr int kCoins = 100;
  static constexpr float kSoldierTurn = 60.f;
  static constexpr double kButtonPushedAfter = 0.25;
  static constexpr double kGuillotineAfter = 1.25;
  static constexpr double kBladeDropsAfter = 1.0;
  static constexpr double kTeamFallsBackAfter = 1.85;
  static constexpr double kWalkersSetOffAfter = 3.0;
  static constexpr double kTeamDancesAfter = 4.75;
  static constexpr double kWinScreenAfter = 9.25;
  static constexpr float kCameraGlide = 3.f;
  static constexpr double kLoseTeamPullsAfter = 1.0;
  static constexpr double kLoseScreenAfter = 4.5;
  static constexpr double kWalkerDancesAfter = 0.5;
  static constexpr float kFallDownYaw = 270.f;
  static constexpr float kFallDownTurn = 12.f;
  static constexpr double kFallDownAfter = 0.15;
  static constexpr size_t kArrowCount = 3;

  void Start() override;
  void Validate() const override;

  void PushButton();
  void CaptureGuillotine();
  void CaptureSurv();
  void TeamWin();
  void ChickenDance();
  void RotateSoldierToFallDown();

  engine::Ref<engine::ClipPlayer> guillitineAnimation;
  std::vector<engine::Ref<engine::ClipPlayer>> ropeAnimations;
  std::vector<engine::Ref<engine::Animator>> survivals;
  std::vector<engine::Ref<Movement::NavMeshAgentMoving>> attackSurvivors;
  std::vector<engine::Ref<engine::Animator>> survivorsTarget;
  engine::Ref<engine::Object> winScreen;
  engine::Ref<engine::Object> loseScreen;
  engine::Ref<engine::Transform> cameraTarget;
  engine::Ref<Cameras::SmoothFollow> cam;
  engine::Ref<engine::Transform> soldier;
  engine::Ref<engine::Transform> controlPanel;
  engine::Ref<engine::Transform> surv;
  engine::Ref<engine::Transform> surv0;
  std::vector<engine::Ref<engine::Transform>> winTeam;
  std::vector<engine::Ref<engine::Transform>> loseTeam;
  engine::Ref<engine::Transform> loseCameraPos;
  std::vector<engine::Ref<engine::Object>> missionArrows;

 private:
  void HideArrows();
};

}  // namespace Gameplay::LevelScripts
