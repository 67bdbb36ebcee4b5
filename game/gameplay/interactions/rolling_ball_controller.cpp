#include "game/gameplay/interactions/rolling_ball_controller.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene/registry.hpp"
#include "game/movement/steering.hpp"

namespace Gameplay::Interactions {

void RollingBallController::Bind(engine::Registry& r) { r.Type<RollingBallController>(); }

void RollingBallController::Validate() const {
  if (!GetComponent<engine::RigidBody>()) throw engine::FieldError("rb: the object has no RigidBody");
}

void RollingBallController::Start() {
  rb = GetComponent<engine::RigidBody>();
  _moveVectors = Input::CollectMoveVectors(object());
}

// The speed is zeroed every frame: the ball carries none from one frame into the next, so
// it stops dead as soon as the input does.
void RollingBallController::Update() {
  engine::RigidBody* body = rb.Get();
  if (!body) return;
  const engine::Vec2 input = engine::Normalise(Input::SelectMoveVector(_moveVectors));
  body->SetVelocity(engine::Vec3(0.f));
  if (!Movement::HasInput(input)) return;
  body->AddForce(engine::Vec3(input.x, 0.f, input.y) * _moveSpeed);

  // About the horizontal axis across the push, so the top of the ball leads.
  const engine::Vec3 axis(input.y, 0.f, -input.x);
  engine::Transform& ball = transform();
  const float degrees = world().time().deltaTime * kSpinDegreesPerSecond;
  ball.SetRotation(engine::AngleAxis(degrees, axis) * ball.rotation());
}

void RollingBallController::OnDisable() {
  if (engine::RigidBody* body = rb.Get()) {
    body->ClearForces();
    body->SetVelocity(engine::Vec3(0.f));
  }
}

}  // namespace Gameplay::Interactions
