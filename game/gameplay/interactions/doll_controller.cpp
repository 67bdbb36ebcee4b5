/*
 * Steers a captured doll from player input and casts a ray ahead each frame to find a guard to
 * kick. WalkStep and ObjectAhead are free functions because the siren head's controller uses them
 * too. Update passes the name of what the ray hit to KickGuard, which latches one flag per guard
 * and tells the level; a successful kick then schedules ReportBothDown, which needs both flags
 * before it reports and switches the component off.
 */
#include "game/gameplay/interactions/doll_controller.hpp"

#include <cmath>

#include "engine/animation/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene/registry.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/movement/steering.hpp"

namespace Gameplay::Interactions {

namespace {

// The probe: from this high above the body's origin, this far ahead.
constexpr float kKickHeight = 1.f;
constexpr float kKickReach = 1.5f;
// The mass the doll walks with once captured.
constexpr float kWalkingMass = 1.f;

}  // namespace

float WalkStep(engine::Transform& body, engine::RigidBody& rb, engine::Vec2 input, float dt, float moveSpeed,
               float rotateSpeed) {
  Movement::Steer(body, &rb, input, dt, moveSpeed, rotateSpeed);
  // A normalised diagonal of (0.707, 0.707) sums to about 1.41, so the clamp brings the blend back
  // to 1.
  return engine::Clamp01(std::abs(input.x) + std::abs(input.y));
}

engine::Object* ObjectAhead(const engine::Transform& body) {
  auto* physics = body.object().world().FindSystem<engine::PhysicsSystem>();
  if (!physics) return nullptr;
  auto hit = physics->Raycast(body.position() + engine::kWorldUp * kKickHeight, body.forward(), kKickReach);
  return hit ? &hit->collider->object() : nullptr;
}

// ---- the doll

const int DollController::Capture = engine::Animator::StringToHash("Capture");
const int DollController::MoveSpeed = engine::Animator::StringToHash("MoveSpeed");
const int DollController::Move = engine::Animator::StringToHash("Move");
const int DollController::Kick = engine::Animator::StringToHash("Kick");

void DollController::Bind(engine::Registry& r) {
  r.Type<DollController>()
      .Required("ani", &DollController::ani)
      .Field("lvl", &DollController::lvl)
      .Method("LookAtPlayers", &DollController::LookAtPlayers)
      .Method("CaptureDoll", &DollController::CaptureDoll);
}

void DollController::Validate() const {
  // rb is looked up at run time rather than bound in Bind, so its presence is checked here.
  if (!GetComponent<engine::RigidBody>()) throw engine::FieldError("rb: the object has no RigidBody");
}

void DollController::LookAtPlayers() {
  if (engine::Animator* animator = ani.Get()) animator->SetBool(AnimatorConstants::LookAtPlayers, true);
}

void DollController::CaptureDoll() {
  if (engine::Animator* animator = ani.Get()) animator->SetTrigger(Capture);
  world().scheduler().After(kWalkDelay, this, [this] {
    // Fetched here as well as in Start, so that the mass change does not depend on Start having
    // run.
    rb = GetComponent<engine::RigidBody>();
    if (engine::RigidBody* body = rb.Get()) body->SetMass(kWalkingMass);
    if (engine::Animator* animator = ani.Get()) animator->SetTrigger(Move);
  });
}

void DollController::Start() {
  rb = GetComponent<engine::RigidBody>();
  _moveVectors = Input::CollectMoveVectors(object());
}

void DollController::Update() {
  engine::RigidBody* body = rb.Get();
  engine::Animator* animator = ani.Get();
  if (!body || !animator) return;
  const engine::Vec2 input = engine::Normalise(Input::SelectMoveVector(_moveVectors));
  animator->SetFloat(MoveSpeed,
                     WalkStep(transform(), *body, input, world().time().deltaTime, _moveSpeed, _rotateSpeed));

  engine::Object* ahead = ObjectAhead(transform());
  // KickGuard both tests and latches: a guard already kicked ends the frame here, so standing in
  // front of it does not set the Kick trigger again.
  if (!ahead || !KickGuard(ahead->name())) return;
  animator->SetTrigger(Kick);
  world().scheduler().After(kBothDownDelay, this, [this] { ReportBothDown(); });
}

bool DollController::KickGuard(std::string_view hit) {
  DollLevel* level = lvl.Get();
  // The flag is set whether or not a level is listening, so the animation and the delayed check
  // work the same without one.
  if (!leftShoot && hit == kLeftGuard) {
    leftShoot = true;
    if (level) level->KillLeftSoldier();
  } else if (!rightShoot && hit == kRightGuard) {
    rightShoot = true;
    if (level) level->KillRightSoldier();
  } else {
    return false;
  }
  return true;
}

// Each kick checks after its delay; a second kick inside the first one's delay leaves the
// doll already switched off by the time its own check comes, so the report is made once.
void DollController::ReportBothDown() {
  // With kicks at 0 s and 1 s, the check at 1.5 s finds both flags set, reports and disables; the
  // one at 2.5 s then stops at enabled().
  if (!enabled() || !leftShoot || !rightShoot) return;
  if (DollLevel* level = lvl.Get()) level->BothSoldiersKilled();
  SetEnabled(false);
}

}  // namespace Gameplay::Interactions
