/*
 * Derives a capsule's world-space answers from worldRadius() and worldHeight(), which fold in the
 * object's scale. The queries reduce the capsule to the segment between its end centres and widen
 * that by the radius. The Bullet shape takes the same radius and the straight length between the
 * caps, so both agree in size.
 */
#include "engine/physics/capsule_collider.hpp"

#include "engine/core/object.hpp"
#include "engine/physics/bullet_math.hpp"
#include "engine/physics/capsule_shape.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

void CapsuleCollider::Bind(Registry& r) {
  auto type = r.Type<CapsuleCollider>();
  BindCommon(type).Field("radius", &CapsuleCollider::radius_).Field("height", &CapsuleCollider::height_);
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::Validate() const {
  if (radius_ < 0.f) throw FieldError("radius: must not be negative, got " + NumberText(radius_));
  // A height of exactly twice the radius passes and makes a sphere at uniform scale.
  if (height_ < 2.f * radius_)
    throw FieldError("height: must be at least twice the radius (2 × " + NumberText(radius_) + " = " +
                     NumberText(2.f * radius_) + "), got " + NumberText(height_));
}

float CapsuleCollider::worldRadius() const {
  Vec3 scale = glm::abs(transform().lossyScale());
  return radius_ * glm::max(scale.x, scale.z);
}

// With radius 0.5, height 2 and scale (3, 1, 1), the radius is 1.5 and the height max(2, 3) = 3,
// leaving a straight part of 0.
float CapsuleCollider::worldHeight() const {
  // A capsule squashed below its two end caps is a sphere.
  return glm::max(height_ * glm::abs(transform().lossyScale().y), 2.f * worldRadius());
}

std::array<Vec3, 2> CapsuleCollider::WorldSegment() const {
  Vec3 c = worldCenter();
  Vec3 axis = transform().up() * (worldHeight() * 0.5f - worldRadius());
  return {c - axis, c + axis};
}

Bounds CapsuleCollider::worldBounds() const {
  auto [bottom, top] = WorldSegment();
  Vec3 r(worldRadius());
  return {glm::min(bottom, top) - r, glm::max(bottom, top) + r};
}

bool CapsuleCollider::ContainsPoint(Vec3 point) const {
  auto [bottom, top] = WorldSegment();
  Vec3 axis = top - bottom;
  float lengthSquared = glm::dot(axis, axis);
  // Clamping picks the nearest point on the segment, ends included; a sphere's segment has no
  // length, so t is 0 instead of 0 / 0.
  float t = lengthSquared > 0.f ? glm::clamp(glm::dot(point - bottom, axis) / lengthSquared, 0.f, 1.f) : 0.f;
  return glm::distance(point, bottom + axis * t) <= worldRadius();
}

float CapsuleCollider::worldCylinderHeight() const { return worldHeight() - 2.f * worldRadius(); }

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape() const {
  return std::make_unique<CapsuleShape>(worldRadius(), worldCylinderHeight());
}

void CapsuleCollider::ResizeShape(btCollisionShape& shape) const {
  TakeSize(shape, btCapsuleShape(worldRadius(), worldCylinderHeight()));
}

}  // namespace engine
