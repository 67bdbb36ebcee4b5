/*
 * Describes a box volume in three forms: scene fields, world-space queries and a Bullet shape. The
 * queries put corners or points through shapeToWorld(), so they follow the object's turn and
 * scale. The Bullet shape gets only half extents with the scale folded in; it carries no position
 * or rotation.
 */
#include "engine/physics/box_collider.hpp"

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/physics/bullet_math.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

void BoxCollider::Bind(Registry& r) {
  auto type = r.Type<BoxCollider>();
  BindCommon(type).Field("size", &BoxCollider::size_);
}

void BoxCollider::SetSize(Vec3 size) {
  size_ = size;
  ShapeChanged();
}

void BoxCollider::Validate() const {
  if (glm::any(glm::lessThan(size_, Vec3(0.f))))
    throw FieldError("size: must not be negative, got [" + NumberText(size_.x) + ", " + NumberText(size_.y) + ", " +
                     NumberText(size_.z) + "]");
}

std::array<Vec3, 8> BoxCollider::WorldCorners() const {
  Mat4 toWorld = shapeToWorld();
  Vec3 half = size_ * 0.5f;
  std::array<Vec3, 8> corners;
  for (int i = 0; i < 8; ++i) {
    // Each bit of i picks one axis's sign: i = 5 (binary 101) gives +x, -y, +z.
    Vec3 local((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
    corners[i] = Vec3(toWorld * Vec4(local, 1.f));
  }
  return corners;
}

Bounds BoxCollider::worldBounds() const {
  std::array<Vec3, 8> corners = WorldCorners();
  // Starting from a corner, not from zero, keeps the bounds from stretching to the world origin.
  Bounds b{corners[0], corners[0]};
  for (Vec3 c : corners) {
    b.min = glm::min(b.min, c);
    b.max = glm::max(b.max, c);
  }
  return b;
}

bool BoxCollider::ContainsPoint(Vec3 point) const {
  // In the box's own unscaled frame, so that scale applies to the size like the shape does.
  Vec3 local = Vec3(glm::inverse(shapeToWorld()) * Vec4(point, 1.f));
  return glm::all(glm::lessThanEqual(glm::abs(local), size_ * 0.5f));
}

// The absolute value keeps a mirrored object's extents positive: size 1 at scale -2 gives 1.
Vec3 BoxCollider::worldHalfExtents() const { return size_ * glm::abs(transform().lossyScale()) * 0.5f; }

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape() const {
  return std::make_unique<btBoxShape>(ToBt(worldHalfExtents()));
}

void BoxCollider::ResizeShape(btCollisionShape& shape) const { TakeSize(shape, btBoxShape(ToBt(worldHalfExtents()))); }

}  // namespace engine
