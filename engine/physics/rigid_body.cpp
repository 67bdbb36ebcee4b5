#include "engine/physics/rigid_body.hpp"

#include "engine/core/world.hpp"
#include "engine/physics/bullet_math.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

void RigidBody::Bind(Registry& r) {
  r.Type<RigidBody>()
      .Field("mass", &RigidBody::mass_)
      .Field("isKinematic", &RigidBody::isKinematic_)
      .Field("useGravity", &RigidBody::useGravity_)
      .Field("freezeRotation", &RigidBody::freezeRotation_)
      .Field("drag", &RigidBody::drag_)
      .Field("angularDrag", &RigidBody::angularDrag_);
}

RigidBody* RigidBody::Carrying(const Object& object) {
  for (Transform* t = &object.transform(); t; t = t->parent())
    if (auto* body = t->object().GetComponent<RigidBody>(); body && body->TakesPart()) return body;
  return nullptr;
}

Vec3 RigidBody::velocity() const { return body_ && !velocityPending_ ? FromBt(body_->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(Vec3 velocity) {
  // Handed to the body by the next step, on the physics threads, or when the body is built:
  // characters set theirs every frame, and each write would otherwise wait here on a body's
  // memory. Only stores, which do not hold up the steering loop when this memory is not at hand.
  velocity_ = velocity;
  velocityPending_ = true;
}

Vec3 RigidBody::angularVelocity() const { return body_ ? FromBt(body_->getAngularVelocity()) : angularVelocity_; }

void RigidBody::SetAngularVelocity(Vec3 velocity) {
  angularVelocity_ = velocity;
  if (!body_) return;
  body_->setAngularVelocity(ToBt(velocity));
  body_->activate(true);
}

void RigidBody::SetMass(float mass) {
  mass_ = mass;
  Changed();
}

void RigidBody::SetKinematic(bool kinematic) {
  isKinematic_ = kinematic;
  Changed();
}

void RigidBody::SetUseGravity(bool use) {
  useGravity_ = use;
  Changed();
}

void RigidBody::SetFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  Changed();
}

void RigidBody::SetDrag(float drag) {
  drag_ = drag;
  Changed();
}

void RigidBody::SetAngularDrag(float drag) {
  angularDrag_ = drag;
  Changed();
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: {
      // A force held over from a frame that ran no physics step gives way to this frame's.
      int64_t frame = world().time().frame;
      if (heldForceFrame_ != frame) heldForce_ = Vec3(0.f);
      heldForceFrame_ = frame;
      heldForce_ += mode == ForceMode::Force ? force : force * mass_;
      // Outside the physics world it is held here, and listed if the body enters this frame.
      if (body_ && !forceListed_) world().FindSystem<PhysicsSystem>()->HoldForce(*this);
      break;
    }
    case ForceMode::Impulse:
      if (IsDynamic()) SetVelocity(velocity() + force / mass_);
      break;
    case ForceMode::VelocityChange:
      if (IsDynamic()) SetVelocity(velocity() + force);
      break;
  }
}

void RigidBody::ClearForces() {
  heldForce_ = Vec3(0.f);
  heldForceFrame_ = -1;
}

void RigidBody::Validate() const {
  if (mass_ < 0.f) throw FieldError("mass: must not be negative, got " + NumberText(mass_));
  if (drag_ < 0.f) throw FieldError("drag: must not be negative, got " + NumberText(drag_));
  if (angularDrag_ < 0.f) throw FieldError("angularDrag: must not be negative, got " + NumberText(angularDrag_));
}

bool RigidBody::TakesPart() const { return active_ && !IsDestroyed() && !object().IsDestroyed(); }

void RigidBody::OnEnable() {
  active_ = true;
  if (auto* physics = world().FindSystem<PhysicsSystem>()) physics->RebuildTree(object());
}

void RigidBody::OnDisable() {
  active_ = false;
  if (auto* physics = world().FindSystem<PhysicsSystem>()) physics->RebuildTree(object());
}

void RigidBody::Changed() {
  if (!active_) return;
  if (auto* physics = world().FindSystem<PhysicsSystem>()) physics->BodySettingsChanged(*this);
}

}  // namespace engine
