#pragma once
#include <array>
#include <string_view>

#include "engine/physics/collider.hpp"

namespace engine {

// A box of `size` (local units, default 1 × 1 × 1) around center, turned with its object.
class BoxCollider final : public Collider {
 public:
  static constexpr std::string_view kTypeName = "BoxCollider";
  static void Bind(Registry& r);

  Vec3 size() const { return size_; }
  void SetSize(Vec3 size);
  void Validate() const override;

  // The eight corners in world space (for building the navigation mesh).
  std::array<Vec3, 8> WorldCorners() const;
  Bounds worldBounds() const override;
  bool ContainsPoint(Vec3 point) const override;

 protected:
  std::unique_ptr<btCollisionShape> BuildShape() const override;
  void ResizeShape(btCollisionShape& shape) const override;

 private:
  // Half the size in world units, along the box's own axes.
  Vec3 worldHalfExtents() const;

  Vec3 size_{1.f};
};

}  // namespace engine
