/*
 * Walks a creature by player input until the ray ahead of it meets the guard, then runs the kill
 * once. Start and OnCapture both look up the animator, body and input sources, and Update does
 * nothing while either of the first two is missing. The walk and the probe are the doll's WalkStep
 * and ObjectAhead. After the kill, _killSoldier keeps Update from killing again, but the creature
 * can still be steered.
 */
#include "game/gameplay/interactions/siren_head_controller.hpp"

#include <string>

#include "engine/animation/animator.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene/registry.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/capture_object.hpp"
#include "game/gameplay/interactions/doll_controller.hpp"
#include "game/gameplay/level_scripts/level_script.hpp"
#include "game/gameplay/set_animation_trigger.hpp"

namespace Gameplay::Interactions {

const int SirenHeadController::Move = engine::Animator::StringToHash("Move");
const int SirenHeadController::MoveSpeed = engine::Animator::StringToHash("MoveSpeed");
const int SirenHeadController::Kick = engine::Animator::StringToHash("Kick");

void SirenHeadController::Bind(engine::Registry& r) {
  r.Type<SirenHeadController>()
      .Required("soldier", &SirenHeadController::soldier)
      .Field("disableOnSoldierDead", &SirenHeadController::disableOnSoldierDead)
      .Field("enableOnSoldierDead", &SirenHeadController::enableOnSoldierDead)
      .Field("onKillSolider", &SirenHeadController::onKillSolider)
      .Method("OnCapture", &SirenHeadController::OnCapture);
}

void SirenHeadController::Validate() const {
  if (!GetComponent<engine::RigidBody>()) throw engine::FieldError("rb: the object has no RigidBody");
  if (!GetComponent<engine::Animator>()) throw engine::FieldError("ani: the object has no Animator");
  // KillSoldier silently skips a guard without this component, so the missing Dying animation is
  // caught here instead.
  if (!soldier->GetComponent<SetAnimationTrigger>())
    throw engine::FieldError("soldier: the object has no " + std::string(SetAnimationTrigger::kTypeName));
}

void SirenHeadController::FindOwnParts() {
  ani = GetComponent<engine::Animator>();
  rb = GetComponent<engine::RigidBody>();
  _moveVectors = Input::CollectMoveVectors(object());
}

void SirenHeadController::Start() { FindOwnParts(); }

void SirenHeadController::OnCapture() {
  // Looked up here as well as in Start, since the trigger below needs the animator even if Start
  // has not run yet.
  FindOwnParts();
  if (engine::Animator* animator = ani.Get()) animator->SetTrigger(Move);
  // Only the CaptureObject component is destroyed; the guard itself stays, as the kill still needs
  // it.
  if (engine::Object* guard = soldier.Get())
    if (auto* capture = guard->GetComponent<CaptureObject>()) world().Destroy(*capture);
}

void SirenHeadController::Update() {
  engine::RigidBody* body = rb.Get();
  engine::Animator* animator = ani.Get();
  if (!body || !animator) return;
  const engine::Vec2 input = engine::Normalise(Input::SelectMoveVector(_moveVectors));
  animator->SetFloat(MoveSpeed,
                     WalkStep(transform(), *body, input, world().time().deltaTime, _moveSpeed, _rotateSpeed));

  engine::Object* ahead = ObjectAhead(transform());
  if (!ahead || _killSoldier || ahead->name() != kGuard) return;
  KillSoldier();
}

// The probe knows the guard by name; the dying animation goes to the object the scene set.
void SirenHeadController::KillSoldier() {
  // Latched first, so that nothing onKillSolider sets off can lead to a second kill.
  _killSoldier = true;
  // Update has already found the animator before calling, so it is not checked again.
  ani->SetTrigger(Kick);
  if (engine::Object* guard = soldier.Get())
    if (auto* trigger = guard->GetComponent<SetAnimationTrigger>()) trigger->SetTrigger(AnimatorConstants::Dying);
  LevelScripts::SetActive(disableOnSoldierDead, false);
  LevelScripts::SetActive(enableOnSoldierDead, true);
  // Invoked last, so listeners find both lists already switched.
  onKillSolider.Invoke();
}

// Update sets the walk blend from input, so once it stops running the last value would stay; blend
// and velocity are zeroed here.
void SirenHeadController::OnDisable() {
  if (engine::RigidBody* body = rb.Get()) body->SetVelocity(engine::Vec3(0.f));
  if (engine::Animator* animator = ani.Get()) animator->SetFloat(MoveSpeed, 0.f);
}

}  // namespace Gameplay::Interactions
