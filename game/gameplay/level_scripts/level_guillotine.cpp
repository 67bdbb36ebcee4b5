/*
 * Runs a scene's win and lose sequences as sets of timed callbacks. PushButton turns the soldier
 * to the panel and after a delay calls CaptureGuillotine, which leads through the blade, the falls
 * and the dance to the win screen. CaptureSurv halts one survivor and moves the camera for the
 * losing side, while TeamWin leads to the lose screen. Bind exposes these steps by name, so the
 * scene can start each one. Validate checks beforehand the components that the steps later
 * dereference unchecked.
 */
#include "game/gameplay/level_scripts/level_guillotine.hpp"

#include <string>

#include "engine/animation/animator.hpp"
#include "engine/animation/clip_player.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/navigation/nav_agent.hpp"
#include "engine/scene/registry.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/set_animation_trigger.hpp"
#include "game/movement/nav_mesh_agent_moving.hpp"

namespace Gameplay::LevelScripts {

namespace {

// Sets the trigger straight on the Animator, whereas FireTrigger is given an object, for which
// Validate demands a SetAnimationTrigger. References that resolve to null are skipped.
void FireEach(const std::vector<engine::Ref<engine::Animator>>& animators, int animationHash) {
  for (const engine::Ref<engine::Animator>& ref : animators)
    if (engine::Animator* animator = ref.Get()) animator->SetTrigger(animationHash);
}

void PlayEach(const std::vector<engine::Ref<engine::ClipPlayer>>& clips) {
  for (const engine::Ref<engine::ClipPlayer>& ref : clips)
    if (engine::ClipPlayer* clip = ref.Get()) clip->Play();
}

}  // namespace

void LevelGuillotine::Bind(engine::Registry& r) {
  r.Type<LevelGuillotine>()
      .Required("guillitineAnimation", &LevelGuillotine::guillitineAnimation)
      .Field("ropeAnimations", &LevelGuillotine::ropeAnimations)
      .Field("survivals", &LevelGuillotine::survivals)
      .Field("attackSurvivors", &LevelGuillotine::attackSurvivors)
      .Field("survivorsTarget", &LevelGuillotine::survivorsTarget)
      .Required("winScreen", &LevelGuillotine::winScreen)
      .Required("loseScreen", &LevelGuillotine::loseScreen)
      .Required("cameraTarget", &LevelGuillotine::cameraTarget)
      .Required("cam", &LevelGuillotine::cam)
      .Required("soldier", &LevelGuillotine::soldier)
      .Required("controlPanel", &LevelGuillotine::controlPanel)
      .Required("surv", &LevelGuillotine::surv)
      .Required("surv0", &LevelGuillotine::surv0)
      .Field("winTeam", &LevelGuillotine::winTeam)
      .Field("loseTeam", &LevelGuillotine::loseTeam)
      .Required("loseCameraPos", &LevelGuillotine::loseCameraPos)
      .Required("missionArrows", &LevelGuillotine::missionArrows)
      .Method("PushButton", &LevelGuillotine::PushButton)
      .Method("CaptureGuillotine", &LevelGuillotine::CaptureGuillotine)
      .Method("CaptureSurv", &LevelGuillotine::CaptureSurv)
      .Method("TeamWin", &LevelGuillotine::TeamWin)
      .Method("ChickenDance", &LevelGuillotine::ChickenDance)
      .Method("RotateSoldierToFallDown", &LevelGuillotine::RotateSoldierToFallDown);
}

// The sequences reach these parts without looking: a scene missing one is refused at load.
void LevelGuillotine::Validate() const {
  // Start indexes entries 0 to 2 without a bounds check, so a list of two must not get through; a
  // list of four is refused as well.
  if (missionArrows.size() != kArrowCount)
    throw engine::FieldError("missionArrows: needs " + std::to_string(kArrowCount) + " entries, got " +
                             std::to_string(missionArrows.size()));
  Demand<engine::ClipPlayer>(object(), "the level's own object");
  Demand<engine::ClipPlayer>(cameraTarget->object(), "cameraTarget");
  Demand<SetAnimationTrigger>(soldier->object(), "soldier");
  Demand<SetAnimationTrigger>(surv->object(), "surv");
  Demand<SetAnimationTrigger>(surv0->object(), "surv0");
  // CaptureSurv dereferences both of these lookups directly when it halts surv0.
  Demand<Movement::NavMeshAgentMoving>(surv0->object(), "surv0");
  Demand<engine::NavAgent>(surv0->object(), "surv0");
  DemandEach<SetAnimationTrigger>(winTeam, "winTeam");
  DemandEach<SetAnimationTrigger>(loseTeam, "loseTeam");
}

void LevelGuillotine::Start() {
  missionArrows[0]->SetActive(true);
  missionArrows[1]->SetActive(true);
  missionArrows[2]->SetActive(false);
}

void LevelGuillotine::PushButton() {
  HideArrows();
  // Each call's timer stops the turn that call started, so a second push leaves no turn running.
  engine::Subscription turn = TurnToward(*soldier, *controlPanel, kSoldierTurn);
  // The soldier is tested again inside the callback because it runs 0.25 s later, when the
  // reference may have emptied.
  After(kButtonPushedAfter, [this, turn] {
    turn.Stop();
    if (soldier) FireTrigger(soldier->object(), AnimatorConstants::PushButton);
  });
  After(kGuillotineAfter, [this] { CaptureGuillotine(); });
}

// The timers are all set at once and count from this call, not from one another. When a push led
// here, add its 1.25 s: the blade drops 2.25 s after the push, the team falls at 3.1 s, the
// walkers set off at 4.25 s, the dance starts at 6 s and the win screen shows at 10.5 s.
void LevelGuillotine::CaptureGuillotine() {
  cam->SetTarget(cameraTarget.Get());
  cameraTarget->object().GetComponent<engine::ClipPlayer>()->Play();
  After(kBladeDropsAfter, [this] {
    if (engine::ClipPlayer* blade = guillitineAnimation.Get()) blade->Play();
  });
  After(kTeamFallsBackAfter, [this] {
    for (const engine::Ref<engine::Animator>& ref : survivals) {
      if (engine::Animator* body = ref.Get()) body->SetTrigger(AnimatorConstants::FallBack);
      // Paid per list entry, whether or not its reference resolves: four entries give 400, and the
      // dance later adds a single 100.
      AwardCoins(kCoins);
    }
    PlayEach(ropeAnimations);
  });
  After(kWalkersSetOffAfter, [this] { LevelScripts::SetEnabled(attackSurvivors, true); });
  After(kTeamDancesAfter, [this] {
    FireEach(survivals, AnimatorConstants::ChickenDance);
    AwardCoins(kCoins);
  });
  ShowAfter(*winScreen, kWinScreenAfter);
}

void LevelGuillotine::CaptureSurv() {
  HideArrows();
  // The follow camera goes off before the glide starts, so that the two do not both move the same
  // transform. The glide's handle is not kept, so nothing in this class stops it.
  cam->SetEnabled(false);
  surv0->object().GetComponent<Movement::NavMeshAgentMoving>()->SetEnabled(false);
  surv0->object().GetComponent<engine::NavAgent>()->SetEnabled(false);
  FireTrigger(surv->object(), AnimatorConstants::FallBack);
  GlideTo(*cam->transform, *loseCameraPos, kCameraGlide);
  After(kLoseTeamPullsAfter, [this] {
    object().GetComponent<engine::ClipPlayer>()->Play();
    for (const engine::Ref<engine::Transform>& body : loseTeam)
      if (body) FireTrigger(body->object(), AnimatorConstants::Pull);
  });
}

// The bodies in winTeam are the ones that fall here, and the lose screen follows 4.5 s after the
// call.
void LevelGuillotine::TeamWin() {
  for (const engine::Ref<engine::Transform>& body : winTeam)
    if (body) FireTrigger(body->object(), AnimatorConstants::FallBack);
  ShowAfter(*loseScreen, kLoseScreenAfter);
}

void LevelGuillotine::ChickenDance() {
  After(kWalkerDancesAfter, [this] {
    if (surv0) FireTrigger(surv0->object(), AnimatorConstants::ChickenDance);
  });
}

void LevelGuillotine::RotateSoldierToFallDown() {
  // The target is computed once and copied into both callbacks, so the easing and the final snap
  // agree on the heading. At 60 frames a second the 0.15 s leave room for about nine easing steps.
  const engine::Quat target = engine::EulerToQuat({0.f, kFallDownYaw, 0.f});
  engine::Subscription turn = EachFrame([this, target] {
    if (soldier) soldier->SetRotation(engine::Ease(soldier->rotation(), target, DeltaTime(), kFallDownTurn));
  });
  // However few frames fit in the turn, the soldier ends facing the heading exactly.
  After(kFallDownAfter, [this, target, turn] {
    turn.Stop();
    if (soldier) soldier->SetRotation(target);
    FireEach(survivorsTarget, AnimatorConstants::FallBackDown);
  });
}

void LevelGuillotine::HideArrows() { SetActive(missionArrows, false); }

}  // namespace Gameplay::LevelScripts
