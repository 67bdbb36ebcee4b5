#pragma once
#include <array>
#include <string_view>

#include "engine/physics/collider.hpp"

namespace engine {

// A capsule standing along its object's local Y axis: `height` is the full length tip to
// tip (default 2), `radius` the radius of its hemispherical ends (default 0.5). The world
// scale's Y applies to the height, the larger of X and Z to the radius.
class CapsuleCollider final : public Collider {
 public:
  static constexpr std::string_view kTypeName = "CapsuleCollider";
  static void Bind(Registry& r);

  float radius() const { return radius_; }
  float height() const { return height_; }
  void SetRadius(float radius);
  void SetHeight(float height);
  // Refuses a height below twice the radius, and non-positive sizes.
  void Validate() const override;

  // Sizes in world units.
  float worldRadius() const;
  float worldHeight() const;
  // World positions of the centres of the two end spheres (bottom, then top).
  std::array<Vec3, 2> WorldSegment() const;
  Bounds worldBounds() const override;
  bool ContainsPoint(Vec3 point) const override;

 protected:
  std::unique_ptr<btCollisionShape> BuildShape() const override;
  void ResizeShape(btCollisionShape& shape) const override;

 private:
  // The length of the straight part between the end caps, in world units.
  float worldCylinderHeight() const;

  float radius_ = 0.5f;
  float height_ = 2.f;
};

}  // namespace engine
