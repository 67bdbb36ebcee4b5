#pragma once
#include <string_view>

#include "engine/physics/collider.hpp"

namespace engine {

// A sphere of `radius` (default 0.5) around center; scaled by the largest axis of the
// object's world scale.
class SphereCollider final : public Collider {
 public:
  static constexpr std::string_view kTypeName = "SphereCollider";
  static void Bind(Registry& r);

  float radius() const { return radius_; }
  void SetRadius(float radius);
  void Validate() const override;

  // The radius in world units.
  float worldRadius() const;
  Bounds worldBounds() const override;
  bool ContainsPoint(Vec3 point) const override;

 protected:
  std::unique_ptr<btCollisionShape> BuildShape() const override;
  void ResizeShape(btCollisionShape& shape) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
