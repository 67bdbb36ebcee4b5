/*
 * Runs the green light level as a chain of delayed steps. Start launches the clock, switches the
 * doll off and schedules a pause that CaptureDoll cancels through needPauseClock. CaptureDoll
 * hands over to the doll, whose kicks come back as KillLeftSoldier and KillRightSoldier and, once
 * both guards are down, as BothSoldiersKilled, which starts the finale. The camera is moved in two
 * ways in turn: through the SmoothFollow offset after the capture, then by a glide once
 * SmoothFollow is off.
 */
#include "game/gameplay/level_scripts/level_green_light.hpp"

#include <string>

#include "engine/core/object.hpp"
#include "engine/navigation/nav_agent.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene/registry.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/clock_timer.hpp"
#include "game/gameplay/set_animation_trigger.hpp"
#include "game/movement/nav_mesh_agent_moving.hpp"

namespace Gameplay::LevelScripts {

namespace {

constexpr double kLookAtPlayersDelay = 1.0;
constexpr double kWatchSeconds = 9.0;
// Longer than the doll's own kWalkDelay of 1 s, so its walking mass and Move trigger are set
// before the player can steer it.
constexpr double kDollReadyDelay = 1.5;
constexpr double kGuardDyingDelay = 0.5;
constexpr double kSurvivorsRunDelay = 1.0;
constexpr double kFinaleCoinsDelay = 3.0;
// Counted from the finale coins, not from the last kick: the win screen is due 1 + 3 + 4.5 = 8.5 s
// after BothSoldiersKilled.
constexpr double kWinScreenDelay = 4.5;

// The camera backs away after the capture so that the whole field shows.
constexpr float kCaptureRaise = 2.2f;
constexpr float kCaptureBackOff = 14.f;
constexpr float kCaptureEaseRate = 4.f;
constexpr float kFinaleEaseRate = 3.f;
constexpr float kSurvivorRunSpeed = 7.f;

constexpr int kGuardCoins = 100;
constexpr int kFinaleCoins = 300;

}  // namespace

void LevelGreenLight::Bind(engine::Registry& r) {
  r.Type<LevelGreenLight>()
      .Required("survivalists", &LevelGreenLight::survivalists)
      .Required("survivalistsLookTargets", &LevelGreenLight::survivalistsLookTargets)
      .Required("dollController", &LevelGreenLight::dollController)
      .Required("guardOneTrigger", &LevelGreenLight::guardOneTrigger)
      .Required("guardTwoTrigger", &LevelGreenLight::guardTwoTrigger)
      .Required("cameraSmoothFollow", &LevelGreenLight::cameraSmoothFollow)
      .Required("cameraFinalTarget", &LevelGreenLight::cameraFinalTarget)
      .Required("clock", &LevelGreenLight::clock)
      .Required("winScreen", &LevelGreenLight::winScreen)
      .Required("leftSoliderMarkers", &LevelGreenLight::leftSoliderMarkers)
      .Required("rightSoliderMarkers", &LevelGreenLight::rightSoliderMarkers)
      .Method("CaptureDoll", &LevelGreenLight::CaptureDoll)
      .Method("KillLeftSoldier", &LevelGreenLight::KillLeftSoldier)
      .Method("KillRightSoldier", &LevelGreenLight::KillRightSoldier)
      .Method("BothSoldiersKilled", &LevelGreenLight::BothSoldiersKilled);
}

// The finale sends survivor i to mark i: a survivor without a mark would have nowhere to go.
void LevelGreenLight::Validate() const {
  // Spare marks are accepted: 3 survivors with 4 marks pass, 4 survivors with 3 marks throw.
  if (survivalistsLookTargets.size() < survivalists.size())
    throw engine::FieldError("survivalistsLookTargets: " + std::to_string(survivalistsLookTargets.size()) +
                             " marks for " + std::to_string(survivalists.size()) + " survivalists");
}

void LevelGreenLight::Start() {
  clock->Launch();
  dollController->SetEnabled(false);
  After(kLookAtPlayersDelay, [this] { dollController->LookAtPlayers(); });
  After(kWatchSeconds, [this] {
    if (needPauseClock) clock->Pause();
  });
}

void LevelGreenLight::CaptureDoll() {
  needPauseClock = false;
  clock->Pause();
  clock->Hide();
  dollController->CaptureDoll();
  EaseCameraBack();
  After(kDollReadyDelay, [this] {
    dollController->SetEnabled(true);
    SetActive(leftSoliderMarkers, true);
    SetActive(rightSoliderMarkers, true);
  });
}

// Height and depth of the camera's target offset ease together and settle on their targets.
void LevelGreenLight::EaseCameraBack() {
  // The target is fixed once, from the offset at the moment of capture: a height of 3 and a depth
  // of -6 head for 5.2 and -20.
  const engine::Vec2 target(cameraSmoothFollow->CamOffsetHeight() + kCaptureRaise,
                            cameraSmoothFollow->targetOffset.z - kCaptureBackOff);
  EachFrameUntil([this, target] {
    Cameras::SmoothFollow* camera = cameraSmoothFollow.Get();
    if (!camera) return false;
    engine::Vec2 offset(camera->CamOffsetHeight(), camera->targetOffset.z);
    const bool settled = engine::EaseSettle(offset, target, DeltaTime(), kCaptureEaseRate);
    camera->SetTargetOffsetHeight(offset.x);
    camera->SetTargetOffsetZ(offset.y);
    // True asks for another frame; false ends the easing, here once settled and above when the
    // camera is gone.
    return !settled;
  });
}

// The left side goes with guardTwoTrigger and the right with guardOneTrigger; pairing them by
// number would drop the wrong guard.
void LevelGreenLight::KillLeftSoldier() { KillSoldier(leftSoliderMarkers, guardTwoTrigger); }

void LevelGreenLight::KillRightSoldier() { KillSoldier(rightSoliderMarkers, guardOneTrigger); }

void LevelGreenLight::KillSoldier(const std::vector<engine::Ref<engine::Object>>& markers,
                                  engine::Ref<SetAnimationTrigger> guard) {
  SetActive(markers, false);
  // The guard reference is captured by value because this runs half a second later; the markers
  // are used at once, so a plain reference is enough for them.
  After(kGuardDyingDelay, [this, guard] {
    SetAnimationTrigger* dying = guard.Get();
    // A guard that is gone by now plays nothing and earns no coins.
    if (!dying) return;
    dying->SetTrigger(AnimatorConstants::Dying);
    if (auto* body = dying->GetComponent<engine::RigidBody>()) body->SetKinematic(true);
    AwardCoins(kGuardCoins);
  });
}

void LevelGreenLight::BothSoldiersKilled() {
  dollController->SetEnabled(false);
  clock->Launch();
  // Following stops before the glide starts, so that the two do not compete for the camera.
  cameraSmoothFollow->SetEnabled(false);
  GlideTo(*cameraSmoothFollow->transform, *cameraFinalTarget, kFinaleEaseRate, Glide::Pose);
  After(kSurvivorsRunDelay, [this] {
    // Validate has made sure that index i exists in both lists, but either reference may be empty,
    // and such a pair is skipped.
    for (size_t i = 0; i < survivalists.size(); ++i)
      if (engine::Object* survivor = survivalists[i].Get())
        if (engine::Transform* mark = survivalistsLookTargets[i].Get()) SendSurvivorToMark(*survivor, *mark);
    After(kFinaleCoinsDelay, [this] {
      AwardCoins(kFinaleCoins);
      ShowAfter(*winScreen, kWinScreenDelay);
    });
  });
}

// On arrival the survivor dances on the spot and keeps turning to face the final view.
void LevelGreenLight::SendSurvivorToMark(engine::Object& survivor, engine::Transform& mark) {
  auto* walker = survivor.GetComponent<Movement::NavMeshAgentMoving>();
  if (!walker) return;
  walker->SetDestination(&mark);
  walker->SetSpeed(kSurvivorRunSpeed);
  walker->SetAnimationOnStop(AnimatorConstants::Animations::ChickenDance);
  // The walker is held as a Ref rather than a pointer because it arrives later and may no longer
  // exist by then.
  Hook(walker->OnAnimationStop, [this, walking = engine::Ref<Movement::NavMeshAgentMoving>(walker)] {
    Movement::NavMeshAgentMoving* arrived = walking.Get();
    if (!arrived || !cameraFinalTarget) return;
    // The walker and its agent are switched off before the turn, so that neither goes on steering
    // the body while it rotates.
    arrived->SetEnabled(false);
    if (auto* agent = arrived->GetComponent<engine::NavAgent>()) agent->SetEnabled(false);
    TurnToward(arrived->transform(), *cameraFinalTarget, kFinaleEaseRate);
  });
}

}  // namespace Gameplay::LevelScripts
