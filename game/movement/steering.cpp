#include "game/movement/steering.hpp"

#include "engine/core/object.hpp"
#include "engine/physics/rigid_body.hpp"

namespace Movement {

bool HasInput(engine::Vec2 input) { return glm::dot(input, input) >= 9.99999944e-11f; }

bool Steer(engine::Transform& body, engine::RigidBody* rb, engine::Vec2 input, float dt, float moveSpeed,
           float rotateSpeed) {
  const bool hasInput = HasInput(input);
  const engine::Vec3 facing = body.forward();
  const engine::Vec3 turned =
      hasInput ? engine::RotateTowards(facing, engine::Vec3(input.x, 0.f, input.y), dt * rotateSpeed) : facing;
  const bool moves = hasInput && engine::AngleBetween(turned, facing) < kMoveWhileTurningDegrees;
  if (rb) rb->SetVelocity(moves ? turned * moveSpeed : engine::Vec3(0.f));
  body.SetRotation(engine::LookRotation(turned));
  return hasInput;
}

}  // namespace Movement
