#include "game/movement/character_movement.hpp"

#include "engine/animation/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene/registry.hpp"
#include "game/gameplay/animator_constants.hpp"

namespace Movement {

namespace {

// Below this squared length an input counts as none.
constexpr float kNoInputSquared = 9.99999944e-11f;

}  // namespace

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
  engine::Vec2 input = engine::Normalise(Input::SelectMoveVector(_moveVectors));
  if (Locked) input = engine::Vec2(0.f);

  const float dt = world().time().deltaTime;
  const engine::Vec3 facing = transform->forward();
  const engine::Vec3 wanted(input.x, 0.f, input.y);
  const bool hasInput = glm::dot(wanted, wanted) >= kNoInputSquared;
  const engine::Vec3 turned = hasInput ? engine::RotateTowards(facing, wanted, dt * _rotateSpeed) : facing;

  engine::Vec3 velocity(0.f);
  if (hasInput && engine::AngleBetween(turned, facing) < kMoveWhileTurningDegrees) velocity = turned * _moveSpeed;
  // In full, vertical part included: while steered, the body does not fall.
  if (engine::RigidBody* body = rb.Get()) body->SetVelocity(velocity);
  transform->SetRotation(engine::LookRotation(turned));

  if (hasInput == _isMoving) return;
  _isMoving = hasInput;
  if (engine::Animator* animator = ani.Get())
    animator->SetTrigger(hasInput ? Gameplay::AnimatorConstants::Move : Gameplay::AnimatorConstants::Idle);
}

void CharacterMovement::OnDisable() {
  if (engine::RigidBody* body = rb.Get()) body->SetVelocity(engine::Vec3(0.f));
}

}  // namespace Movement
