#pragma once
// How every steered body moves: the spirit, captured characters and the creatures.
#include "engine/core/math.hpp"

namespace engine {
class RigidBody;
class Transform;
}  // namespace engine

namespace Movement {

// Whether a move vector asks for anything (below a squared length of about 1e-10 it is none).
bool HasInput(engine::Vec2 input);

// A turn within a frame below this many degrees lets the body move while it turns.
inline constexpr float kMoveWhileTurningDegrees = 15.f;

// One frame of steering: turns `body` toward the input by at most dt × rotateSpeed radians and
// sets the whole velocity of `rb` (when given): moveSpeed along the new facing once that frame's
// turn is below kMoveWhileTurningDegrees, else zero, so a sharp turn happens on the spot and the
// body does not fall while steered. Returns HasInput(input).
bool Steer(engine::Transform& body, engine::RigidBody* rb, engine::Vec2 input, float dt, float moveSpeed,
           float rotateSpeed);

}  // namespace Movement
