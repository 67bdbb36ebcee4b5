#pragma once
// What the navigation mesh is built from: boxes in world space, each a floor or an obstacle.
#include <array>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/physics/collider.hpp"

namespace engine {

class World;

// The unit cube [-0.5, 0.5]³ carried into world space by `unitToWorld` (rotation and scale
// included), walked on (Walkable) or carved out of the floors (Obstacle).
struct NavBox {
  Mat4 unitToWorld{1.f};
  Collider::NavArea area = Collider::NavArea::Walkable;

  // Corner i has x, y, z at +0.5 where bit 0, 1, 2 of i is set.
  std::array<Vec3, 8> Corners() const;
  // An axis-aligned box.
  static NavBox Aligned(Vec3 center, Vec3 size, Collider::NavArea area);
};

// The boxes of the scene's solid, enabled colliders on active objects whose "navigation" field
// is walkable or obstacle. Spheres and capsules count as their world bounds.
std::vector<NavBox> CollectNavBoxes(const World& world);

}  // namespace engine
