/*
 * A sphere collider that stores only its local radius and works out its world size on each call;
 * bounds, point test and Bullet shape all use worldRadius(), so they agree.
 */
#include "engine/physics/sphere_collider.hpp"

#include "engine/physics/bullet_math.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

void SphereCollider::Bind(Registry& r) {
  auto type = r.Type<SphereCollider>();
  BindCommon(type).Field("radius", &SphereCollider::radius_);
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void SphereCollider::Validate() const {
  if (radius_ < 0.f) throw FieldError("radius: must not be negative, got " + NumberText(radius_));
}

// The absolute value keeps a mirrored object's radius from going negative: radius 0.5 under scale
// (1, -3, 2) gives 1.5.
float SphereCollider::worldRadius() const {
  Vec3 scale = glm::abs(transform().lossyScale());
  return radius_ * glm::max(scale.x, glm::max(scale.y, scale.z));
}

Bounds SphereCollider::worldBounds() const {
  Vec3 c = worldCenter();
  Vec3 r(worldRadius());
  return {c - r, c + r};
}

// A point exactly on the surface counts as inside.
bool SphereCollider::ContainsPoint(Vec3 point) const { return glm::distance(point, worldCenter()) <= worldRadius(); }

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape() const {
  return std::make_unique<btSphereShape>(worldRadius());
}

void SphereCollider::ResizeShape(btCollisionShape& shape) const { TakeSize(shape, btSphereShape(worldRadius())); }

}  // namespace engine
