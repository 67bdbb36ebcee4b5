/*
 * Turns each frame's move vector into a velocity and rotation for the body, and triggers an
 * animation only when input starts or stops. Awake gathers the sources and component references
 * that Update reads, so it must run first; _isMoving remembers the previous answer.
 */
#include "game/movement/character_movement.hpp"

#include "engine/animation/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene/registry.hpp"
#include "game/gameplay/animator_constants.hpp"

namespace Movement {

void CharacterMovement::Bind(engine::Registry& r) { r.Type<CharacterMovement>(); }

void CharacterMovement::Validate() const {
  if (!GetComponent<engine::RigidBody>()) throw engine::FieldError("rb: the object has no RigidBody");
}

void CharacterMovement::Awake() {
  MonoCache::Awake();
  _moveVectors = Input::CollectMoveVectors(object());
  rb = GetComponent<engine::RigidBody>();
  ani = GetComponent<engine::Animator>();
}

void CharacterMovement::Update() {
  // Locked feeds in a zero vector instead of returning early, so the body is still halted and Idle
  // still fires.
  const engine::Vec2 input = Locked ? engine::Vec2(0.f) : Input::SelectMoveVector(_moveVectors);
  const bool hasInput = Steer(*transform, rb.Get(), input, _moveSpeed, _rotateSpeed.ForFrame(world().time().deltaTime));

  if (hasInput == _isMoving) return;
  _isMoving = hasInput;
  if (engine::Animator* animator = ani.Get())
    animator->SetTrigger(hasInput ? Gameplay::AnimatorConstants::Move : Gameplay::AnimatorConstants::Idle);
}

void CharacterMovement::OnDisable() {
  // Without this the body would keep the velocity the last Update gave it.
  if (engine::RigidBody* body = rb.Get()) body->SetVelocity(engine::Vec3(0.f));
}

}  // namespace Movement
