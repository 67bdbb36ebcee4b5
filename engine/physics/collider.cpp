/*
 * Keeps the physics world in step with a collider: enabling, disabling and changes of trigger or
 * centre end in PhysicsSystem::Rebuild for its object. Changes made while the collider is inactive
 * are only stored. Without a physics system in the world, nothing is rebuilt.
 */
#include "engine/physics/collider.hpp"

#include <BulletCollision/CollisionShapes/btConvexInternalShape.h>

#include <cassert>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(Vec3 center) {
  center_ = center;
  ShapeChanged();
}

RigidBody* Collider::attachedRigidBody() const { return RigidBody::Carrying(object()); }

bool Collider::IsMoving() const { return kinematicMover_ || attachedRigidBody() != nullptr; }

Vec3 Collider::worldCenter() const { return transform().TransformPoint(center_); }

// The offset is applied before the object's own matrix, so it is scaled and turned too: center x =
// 1 at scale 2 lies 2 units out.
Mat4 Collider::shapeToWorld() const { return glm::translate(transform().localToWorld(), center_); }

void Collider::TakeSize(btCollisionShape& shape, const btConvexInternalShape& fresh) {
  assert(shape.getShapeType() == fresh.getShapeType());
  auto& convex = static_cast<btConvexInternalShape&>(shape);
  convex.setImplicitShapeDimensions(fresh.getImplicitShapeDimensions());
  // The base setter: a kind's own one would shift the dimensions for the old margin (box) or
  // ignore the call (capsule); the fresh shape's margin already goes with its dimensions.
  convex.btConvexInternalShape::setMargin(fresh.getMarginNV());
}

void Collider::OnEnable() {
  active_ = true;
  ++enableCount_;
  if (auto* physics = world().FindSystem<PhysicsSystem>()) physics->Rebuild(object());
}

void Collider::OnDisable() {
  // Cleared before the rebuild, so TakesPart() is already false during it; ShapeChanged() would
  // return early here, hence the direct call.
  active_ = false;
  if (auto* physics = world().FindSystem<PhysicsSystem>()) physics->Rebuild(object());
}

void Collider::ShapeChanged() {
  if (!active_) return;
  if (auto* physics = world().FindSystem<PhysicsSystem>()) physics->Rebuild(object());
}

}  // namespace engine
