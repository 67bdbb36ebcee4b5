/*
 * Plays the stairs scene in two halves, started by CaptureSurvival and CaptureSoldier, which Bind
 * exposes by name. The first half books its main steps at once, with delays counted from the call:
 * push at 0.7 s, crouch at 1.5, shot at 2.1, freeze at 2.3 and release at 2.5. Freeze stops the
 * second soldier's animator, the bullets and the fan. CaptureSoldier sets those same three going
 * again before it plays the ending, so it belongs after the first half.
 */
#include "game/gameplay/level_scripts/level_stairs.hpp"

#include <string>

#include "engine/animation/animator.hpp"
#include "engine/core/object.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/effects/sound_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/registry.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/capture_object.hpp"
#include "game/gameplay/set_animation_trigger.hpp"
#include "game/movement/nav_mesh_agent_moving.hpp"
#include "game/movement/rotate_object_z.hpp"

namespace Gameplay::LevelScripts {

void LevelStairs::Bind(engine::Registry& r) {
  r.Type<LevelStairs>()
      .Required("firstSurv", &LevelStairs::firstSurv)
      .Required("secondSurv", &LevelStairs::secondSurv)
      .Required("firstSoldier", &LevelStairs::firstSoldier)
      .Required("secondSoldier", &LevelStairs::secondSoldier)
      .Required("spoke", &LevelStairs::spoke)
      .Required("cam", &LevelStairs::cam)
      .Required("camTarget1", &LevelStairs::camTarget1)
      .Required("camTarget2", &LevelStairs::camTarget2)
      .Required("teleport", &LevelStairs::teleport)
      .Required("fan", &LevelStairs::fan)
      .Required("fanMarker", &LevelStairs::fanMarker)
      .Required("fanTrigger", &LevelStairs::fanTrigger)
      .Required("winScreen", &LevelStairs::winScreen)
      .Required("attention", &LevelStairs::attention)
      .Required("bullets", &LevelStairs::bullets)
      .Method("CaptureSurvival", &LevelStairs::CaptureSurvival)
      .Method("CaptureSoldier", &LevelStairs::CaptureSoldier);
}

// The sequences reach these parts without looking: a scene missing one is refused at load.
void LevelStairs::Validate() const {
  Demand<SetAnimationTrigger>(firstSurv->object(), "firstSurv");
  Demand<SetAnimationTrigger>(secondSurv->object(), "secondSurv");
  Demand<SetAnimationTrigger>(firstSoldier->object(), "firstSoldier");
  Demand<SetAnimationTrigger>(secondSoldier->object(), "secondSoldier");
  // The second soldier needs three components: one takes his triggers, this one his playback
  // speed, and the next his destination.
  Demand<engine::Animator>(secondSoldier->object(), "secondSoldier");
  Demand<Movement::NavMeshAgentMoving>(secondSoldier->object(), "secondSoldier");
  Demand<CaptureObject>(*spoke, "spoke");
  Demand<engine::SoundSource>(bullets->object(), "bullets");
}

void LevelStairs::CaptureSurvival() {
  cam->SetEnabled(false);
  // The handle is copied into the step at kPushAfter, and stopping it there ends both the turn and
  // the camera glide.
  engine::Subscription approach = EachFrame([this] {
    TurnStep(*firstSurv, firstSoldier->position(), DeltaTime(), kTurn);
    GlideStep(*cam->transform, *camTarget1, DeltaTime(), kCameraGlide);
  });
  After(kPushAfter, [this, approach] {
    approach.Stop();
    Push();
  });
  After(kCrouchAfter, [this] {
    FireTrigger(*firstSurv, AnimatorConstants::Crouch);
    FireTrigger(*secondSurv, AnimatorConstants::Crouch);
    // Sent to where he stands, so he holds his ground while aiming.
    secondSoldier->object().GetComponent<Movement::NavMeshAgentMoving>()->SetDestination(secondSoldier.Get());
  });
  After(kShotAfter, [this] { Shoot(); });
  After(kFreezeAfter, [this] { Freeze(); });
  After(kReleaseAfter, [this] { Release(); });
}

void LevelStairs::Push() {
  FireTrigger(*firstSurv, AnimatorConstants::Push);
  FireTrigger(*firstSoldier, AnimatorConstants::FallBackLevelStair);
  attention->SetActive(true);
  AwardCoins(kCoinsPerSoldier);
  engine::Subscription turn = TurnToward(*secondSoldier, *secondSurv, kTurn);
  // Counted from the push, so he aims at 0.7 + 1.0 = 1.7 s, between the crouch at 1.5 and the shot
  // at 2.1. Changing kPushAfter moves this step but not the shot.
  After(kAimAfterPush, [this, turn] {
    turn.Stop();
    FireTrigger(*secondSoldier, AnimatorConstants::Aiming);
  });
}

void LevelStairs::Shoot() { Fire(*bullets); }

void LevelStairs::Freeze() {
  // Runs 0.2 s after the shot, so the burst is paused shortly after it starts rather than before
  // or once it is over.
  SetSecondSoldierPlayback(0.f);
  bullets->Pause(true);
  fan->speed = 0.f;
}

void LevelStairs::Release() {
  ReleaseSpirit(*spoke, *cam);
  cam->SetEnabled(true);
  spoke->transform().SetPosition(teleport->position());
  cam->SetHeight(kReleaseHeight);
  cam->SetTargetOffsetHeight(kReleaseTargetOffsetHeight);
  cam->SetTargetOffsetZ(kReleaseTargetOffsetZ);
  cam->SetHeightOffset(kReleaseHeightOffset);
  // The fan is opened for capture here, after the freeze, because CaptureSoldier resumes what
  // Freeze has stopped.
  fanMarker->SetActive(true);
  fanTrigger->SetEnabled(true);
}

void LevelStairs::CaptureSoldier() {
  SetSecondSoldierPlayback(1.f);
  // The fan does not get its earlier speed back: this value replaces the zero that Freeze wrote.
  fan->speed = kFanBlowSpeed;
  // Resumes the frozen shot where it stopped; the sound was heard when it was fired.
  bullets->Play(true);
  attention->SetActive(false);
  cam->SetEnabled(false);
  engine::Subscription glide = GlideTo(*cam->transform, *camTarget2, kCameraGlide);
  // All delays from here on count from this capture: the fall at 1 s, the dance at 3 and the win
  // screen at 7. Together with the push, a full run awards 100 + 100 + 200 = 400 coins.
  After(kSecondFallAfter, [this, glide] {
    glide.Stop();
    FireTrigger(*secondSoldier, AnimatorConstants::FallLeftLevelStair);
    AwardCoins(kCoinsPerSoldier);
  });
  After(kDanceAfter, [this] {
    FireTrigger(*firstSurv, AnimatorConstants::ChickenDance);
    FireTrigger(*secondSurv, AnimatorConstants::ChickenDance);
    AwardCoins(kDanceCoins);
  });
  ShowAfter(*winScreen, kWinScreenAfter);
}

void LevelStairs::SetSecondSoldierPlayback(float speed) {
  // The animator is used without a null check because Validate demands one on this object.
  secondSoldier->object().GetComponent<engine::Animator>()->SetSpeed(speed);
}

}  // namespace Gameplay::LevelScripts
