#include "game/movement/steering.hpp"

#include <cmath>

#include "engine/core/object.hpp"
#include "engine/physics/rigid_body.hpp"

namespace Movement {

namespace {

// The turn is below the limit when its cosine is above this one's.
const float kCosMoveWhileTurning = std::cos(glm::radians(kMoveWhileTurningDegrees));

engine::Vec3 Ground(engine::Vec2 v) { return {v.x, 0.f, v.y}; }

// A rotation about world up alone: the quaternion has no x or z part.
bool IsYaw(engine::Quat rotation) { return rotation.x == 0.f && rotation.z == 0.f; }

// rotation * kWorldForward, (x, z), for a rotation about world up alone: the terms the general
// product adds for x and z are zeros, so this gives the same bits, a zero's sign included.
engine::Vec2 YawFacing(engine::Quat rotation) {
  return {0.f + 2.f * (rotation.y * rotation.w), 1.f - 2.f * (rotation.y * rotation.y)};
}

// A body standing level (no roll: its right axis flat) already looks along its facing.
bool StandsLevel(engine::Quat rotation) { return (rotation * engine::kWorldRight).y == 0.f; }

// Any rotation: the facing turns toward the input in their common plane; with no input a
// roll is straightened out.
SteeringStep TurnAnyRotation(engine::Quat rotation, engine::Vec2 input, bool hasInput, float moveSpeed,
                             const engine::TurnLimit& limit) {
  const engine::Vec3 facing = rotation * engine::kWorldForward;
  if (!hasInput) return {StandsLevel(rotation) ? rotation : engine::LookRotation(facing)};
  const engine::Vec3 turned = engine::RotateTowards(facing, Ground(input), limit);
  // Both have the facing's length, so the turn's cosine is their dot over its square.
  const bool moves = glm::dot(turned, facing) > kCosMoveWhileTurning * glm::dot(facing, facing);
  return {engine::LookRotation(turned), moves ? turned * moveSpeed : engine::Vec3(0.f), true};
}

// The same for a rotation about world up alone, which every steered body has while upright:
// the turn stays in the ground plane, where facing and input are (x, z) pairs. Neither is
// normalised: the comparisons carry their lengths instead.
SteeringStep TurnYaw(engine::Quat rotation, engine::Vec2 input, float inputLength, float moveSpeed,
                     const engine::TurnLimit& limit) {
  const engine::Vec2 facing = YawFacing(rotation);
  const float facingLength = glm::length(facing);
  const float lengths = facingLength * inputLength;
  const float along = glm::dot(facing, input);
  if (along >= limit.cos * lengths) {  // within this frame's turn: it faces the input
    const engine::Quat look = engine::LevelLookRotation(input, inputLength);
    if (along <= kCosMoveWhileTurning * lengths) return {look, engine::Vec3(0.f), true};
    return {look, Ground(input) * (facingLength * moveSpeed / inputLength), true};
  }
  // Turned by the whole limit toward the input's side, or world up's way when straight behind.
  engine::Vec2 side(facing.y, -facing.x);
  const float across = glm::dot(side, input);
  if (across < 0.f && -across >= 1e-6f * lengths) side = -side;
  const engine::Vec2 turned = facing * limit.cos + side * limit.sin;
  const engine::Quat look = engine::LevelLookRotation(turned, glm::length(turned));
  const bool moves = limit.cos > kCosMoveWhileTurning;
  return {look, moves ? Ground(turned) * moveSpeed : engine::Vec3(0.f), true};
}

}  // namespace

bool HasInput(engine::Vec2 input) { return glm::dot(input, input) >= 9.99999944e-11f; }

void TurnRate::Refresh(float dt) {
  dt_ = dt;
  limit_ = engine::TurnLimit(dt * radiansPerSecond_);
}

SteeringStep SteerStep(engine::Quat rotation, engine::Vec2 input, float moveSpeed, const engine::TurnLimit& turn) {
  const float inputLength = glm::length(input);
  const bool hasInput = inputLength > engine::kNormaliseEpsilon;
  if (!IsYaw(rotation)) return TurnAnyRotation(rotation, input, hasInput, moveSpeed, turn);
  return hasInput ? TurnYaw(rotation, input, inputLength, moveSpeed, turn) : SteeringStep{rotation};
}

bool Steer(engine::Transform& body, engine::RigidBody* rb, engine::Vec2 input, float moveSpeed,
           const engine::TurnLimit& turn) {
  const engine::Quat rotation = body.rotation();
  const SteeringStep step = SteerStep(rotation, input, moveSpeed, turn);
  if (rb) rb->SetVelocity(step.velocity);
  // An unchanged rotation is not written: writing marks the body moved, which re-poses it in physics.
  if (step.look != rotation) body.SetUnitRotation(step.look);
  return step.hasInput;
}

bool Steer(engine::Transform& body, engine::RigidBody* rb, engine::Vec2 input, float dt, float moveSpeed,
           float rotateSpeed) {
  return Steer(body, rb, input, moveSpeed, engine::TurnLimit(dt * rotateSpeed));
}

}  // namespace Movement
