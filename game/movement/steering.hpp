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

// A fixed turning rate's limit for one frame, worked out again only when the frame time
// changes (its cosine and sine would otherwise be taken for every body every frame).
class TurnRate {
 public:
  explicit TurnRate(float radiansPerSecond) : radiansPerSecond_(radiansPerSecond) {}
  const engine::TurnLimit& ForFrame(float dt) {
    if (dt != dt_) Refresh(dt);
    return limit_;
  }

 private:
  void Refresh(float dt);

  float radiansPerSecond_;
  float dt_ = 0.f;
  engine::TurnLimit limit_{0.f};
};

// One frame of steering worked out for a body of this world rotation: the rotation it turns
// to, toward the input by at most `turn`, and its whole velocity: moveSpeed along the new
// facing once that frame's turn is below kMoveWhileTurningDegrees, else zero, so a sharp turn
// happens on the spot and the body does not fall while steered. Only the input's direction
// counts; one no longer than engine::kNormaliseEpsilon is none. With no input a rolled body
// is stood upright.
struct SteeringStep {
  engine::Quat look;
  engine::Vec3 velocity{0.f};
  bool hasInput = false;
};
SteeringStep SteerStep(engine::Quat rotation, engine::Vec2 input, float moveSpeed, const engine::TurnLimit& turn);

// Applies SteerStep to `body` and to `rb` (when given). The rotation is written only when it
// changes. Returns whether there was input.
bool Steer(engine::Transform& body, engine::RigidBody* rb, engine::Vec2 input, float moveSpeed,
           const engine::TurnLimit& turn);
// The same, turning by at most dt × rotateSpeed radians.
bool Steer(engine::Transform& body, engine::RigidBody* rb, engine::Vec2 input, float dt, float moveSpeed,
           float rotateSpeed);

}  // namespace Movement
