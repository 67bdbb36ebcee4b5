/*
 * Drives the level in two stages through scene hooks and delayed callbacks. Taking the left or
 * right soldier runs one shared duel with the roles swapped, hides both soldiers' goals and, at
 * its end, releases the spirit and shows the goal for the last soldier. Taking the last soldier
 * sends him walking, moves the camera and, after a delay, hooks his stop event to
 * FinalCameraPosition, which pays out and shows the win screen. Callbacks carry Refs, so a part
 * destroyed during a wait can be passed over.
 */
#include "game/gameplay/level_scripts/level_ship.hpp"

#include <string>

#include "engine/core/object.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/effects/sound_source.hpp"
#include "engine/scene/registry.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/capture_object.hpp"
#include "game/gameplay/collider_enabler.hpp"
#include "game/gameplay/set_animation_trigger.hpp"
#include "game/movement/get_next_waypoint.hpp"
#include "game/movement/nav_mesh_agent_moving.hpp"

namespace Gameplay::LevelScripts {

namespace {

// What the camera glide counts as arrived: the engine's vector equality.
constexpr float kSameSpotSquared = 9.9999994e-11f;

}  // namespace

void LevelShip::Bind(engine::Registry& r) {
  r.Type<LevelShip>()
      .Required("leftSoldier", &LevelShip::leftSoldier)
      .Required("rightSoldier", &LevelShip::rightSoldier)
      .Required("leftSoldierBullet", &LevelShip::leftSoldierBullet)
      .Required("rightSoldierBullet", &LevelShip::rightSoldierBullet)
      .Required("leftViewZone", &LevelShip::leftViewZone)
      .Required("rightViewZone", &LevelShip::rightViewZone)
      .Required("leftMarker", &LevelShip::leftMarker)
      .Required("rightMarker", &LevelShip::rightMarker)
      .Required("lastSoldier", &LevelShip::lastSoldier)
      .Required("lastSoldierMarker", &LevelShip::lastSoldierMarker)
      .Required("lastSoldierTarget", &LevelShip::lastSoldierTarget)
      .Required("lastSoldierViewZone", &LevelShip::lastSoldierViewZone)
      .Required("spoke", &LevelShip::spoke)
      .Required("cam", &LevelShip::cam)
      .Required("cameraPosition", &LevelShip::cameraPosition)
      .Required("finalCameraPosition", &LevelShip::finalCameraPosition)
      .Field("survivals", &LevelShip::survivals)
      .Required("winScreen", &LevelShip::winScreen)
      .Required("arrowOne", &LevelShip::arrowOne)
      .Required("arrowTwo", &LevelShip::arrowTwo)
      .Required("arrowThree", &LevelShip::arrowThree)
      .Method("CaptureLeftSoldier", &LevelShip::CaptureLeftSoldier)
      .Method("CaptureRightSoldier", &LevelShip::CaptureRightSoldier)
      .Method("CaptureLastSoldier", &LevelShip::CaptureLastSoldier)
      .Method("FinalCameraPosition", &LevelShip::FinalCameraPosition);
}

// The sequences reach these parts without looking: a scene missing one is refused at load.
void LevelShip::Validate() const {
  // Either soldier can be attacker or victim, so both need the same two parts. CaptureOneSoldier
  // calls ColliderEnabler unchecked.
  Demand<ColliderEnabler>(leftSoldier->object(), "leftSoldier");
  Demand<SetAnimationTrigger>(leftSoldier->object(), "leftSoldier");
  Demand<ColliderEnabler>(rightSoldier->object(), "rightSoldier");
  Demand<SetAnimationTrigger>(rightSoldier->object(), "rightSoldier");
  Demand<Movement::NavMeshAgentMoving>(lastSoldier->object(), "lastSoldier");
  Demand<Movement::GetNextWaypoint>(lastSoldier->object(), "lastSoldier");
  Demand<CaptureObject>(*spoke, "spoke");
}

void LevelShip::Start() {
  arrowOne->SetActive(false);
  arrowTwo->SetActive(true);
  // This arrow stays off until the duel's last step shows it together with lastSoldierMarker.
  arrowThree->SetActive(false);
}

void LevelShip::CaptureLeftSoldier() {
  // The taken soldier's part goes first in each pair; the order decides who fires first and who
  // gets which death.
  CaptureOneSoldier(*leftSoldier, *rightSoldier, *leftViewZone, *rightViewZone, *leftSoldierBullet,
                    *rightSoldierBullet);
  HideSoldierGoals();
}

void LevelShip::CaptureRightSoldier() {
  CaptureOneSoldier(*rightSoldier, *leftSoldier, *rightViewZone, *leftViewZone, *rightSoldierBullet,
                    *leftSoldierBullet);
  HideSoldierGoals();
}

void LevelShip::HideSoldierGoals() { SetActive({leftMarker, rightMarker, arrowOne, arrowTwo}, false); }

// The delays all count from the capture: the look ends after about 1.75 s, the attacker fires at
// 1.8 s and the victim at 2.0 s, the victim dies at 2.5 s, the attacker at 3.0 s, and the spirit
// returns at 4.0 s.
void LevelShip::CaptureOneSoldier(engine::Transform& attackSoldier, engine::Transform& victimSoldier,
                                  engine::Object& attackViewZone, engine::Object& victimViewZone,
                                  engine::ParticleEmitter& attackBullets, engine::ParticleEmitter& victimBullets) {
  attackSoldier.GetComponent<ColliderEnabler>()->Disable();

  // The callbacks run after this call has returned, so they hold Refs in place of the plain
  // reference parameters.
  engine::Ref<engine::Transform> attacker(&attackSoldier), victim(&victimSoldier);
  // lookTimer lives in the callback itself, hence mutable. At 0.5 s a frame it reads 0.5, 1.0,
  // 1.5, 2.0, and the fourth step is the last because 2.0 is past 1.75.
  EachFrameUntil([this, attacker, victim, lookTimer = 0.f]() mutable {
    engine::Transform* a = attacker.Get();
    engine::Transform* v = victim.Get();
    if (!a || !v) return false;
    TurnStep(*a, v->position(), DeltaTime(), kLookTurn);
    TurnStep(*v, a->position(), DeltaTime(), kLookTurn);
    lookTimer += DeltaTime();
    return lookTimer < kLookFor;
  });

  engine::Ref<engine::ParticleEmitter> attackGun(&attackBullets), victimGun(&victimBullets);
  After(kAttackerFiresAfter, [attackGun] {
    if (engine::ParticleEmitter* gun = attackGun.Get()) Fire(*gun);
  });
  After(kVictimFiresAfter, [victimGun] {
    if (engine::ParticleEmitter* gun = victimGun.Get()) Fire(*gun);
  });

  engine::Ref<engine::Object> attackZone(&attackViewZone), victimZone(&victimViewZone);
  After(kVictimDiesAfter, [this, victim, victimZone] {
    if (engine::Transform* v = victim.Get()) FireTrigger(*v, AnimatorConstants::Dying);
    SetActive({victimZone}, false);
    // The payment stands outside the check, so it is made even if the victim is gone; with the
    // attacker's, a duel pays 200.
    AwardCoins(kCoinsPerBody);
  });
  After(kAttackerDiesAfter, [this, attacker, victim, attackZone] {
    if (engine::Transform* v = victim.Get()) v->GetComponent<ColliderEnabler>()->Disable();
    if (engine::Transform* a = attacker.Get()) FireTrigger(*a, AnimatorConstants::Suicide);
    SetActive({attackZone}, false);
    AwardCoins(kCoinsPerBody);
  });
  After(kSpiritBackAfter, [this] {
    ReleaseSpirit(*spoke, *cam);
    SetActive({arrowThree, lastSoldierMarker}, true);
  });
}

void LevelShip::CaptureLastSoldier() {
  arrowThree->SetActive(false);
  engine::Ref<Movement::NavMeshAgentMoving> walker(lastSoldier->GetComponent<Movement::NavMeshAgentMoving>());
  walker->SetDestination(lastSoldierTarget.Get());
  // Otherwise his patrol would send him on from the next point he reaches.
  lastSoldier->GetComponent<Movement::GetNextWaypoint>()->locked = true;
  lastSoldierViewZone->SetActive(false);

  After(kJumpArmedAfter, [walker] {
    if (Movement::NavMeshAgentMoving* w = walker.Get()) w->SetAnimationOnStop(AnimatorConstants::Animations::JumpFwd);
  });
  After(kFinalViewArmedAfter, [this, walker] {
    // Hooked only now, so a stop event raised in the first 1.5 s does not start the finale.
    if (Movement::NavMeshAgentMoving* w = walker.Get()) Hook(w->OnAnimationStopSec, [this] { FinalCameraPosition(); });
  });

  // Switched off before the glide, which moves the same camera transform.
  cam->SetEnabled(false);
  engine::Subscription glide = EachFrameUntil([this] {
    Cameras::SmoothFollow* follow = cam.Get();
    engine::Transform* view = cameraPosition.Get();
    if (!follow || !view) return false;
    GlideStep(*follow->transform, *view, DeltaTime(), kCameraGlide);
    const engine::Vec3 left = view->position() - follow->transform->position();
    // The gap is measured after the step and compared squared, so the glide counts as arrived
    // within about 0.00001 units.
    return glm::dot(left, left) >= kSameSpotSquared;
  });
  // The time limit usually comes first: at k = 3 and 0.02 s a frame, 100 frames leave 0.94 to the
  // power 100, about 0.2 percent, of the distance, so 10 units shrink to about 0.02.
  After(kCameraGlideFor, [glide] { glide.Stop(); });
}

void LevelShip::FinalCameraPosition() {
  // No handle is kept: this glide has no arrival test and goes on while the script and both
  // transforms exist.
  GlideTo(*cam->transform, *finalCameraPosition, kCameraGlide);
  for (const engine::Ref<SetAnimationTrigger>& survivor : survivals) {
    if (SetAnimationTrigger* dancer = survivor.Get()) dancer->SetTrigger(AnimatorConstants::ChickenDance);
    AwardCoins(kCoinsPerBody);
  }
  // One more payment on top of the survivors, whose entries pay even when empty; with four entries
  // in survivals the total is 500.
  AwardCoins(kCoinsPerBody);
  ShowAfter(*winScreen, kWinScreenAfter);
}

}  // namespace Gameplay::LevelScripts
