/*
 * Turns a world's colliders into the boxes the navigation mesh is built from: each collider is
 * filtered first, then boxed, in the order the world lists them.
 */
#include "engine/navigation/nav_geometry.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"

namespace engine {

std::array<Vec3, 8> NavBox::Corners() const {
  std::array<Vec3, 8> corners;
  for (int i = 0; i < 8; ++i) {
    Vec3 local((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    corners[i] = Vec3(unitToWorld * Vec4(local, 1.f));
  }
  return corners;
}

NavBox NavBox::Aligned(Vec3 center, Vec3 size, Collider::NavArea area) {
  // Scaled first, then moved: size (2, 1, 4) at centre (0, 3, 0) spans y from 2.5 to 3.5.
  return {glm::scale(glm::translate(Mat4(1.f), center), size), area};
}

namespace {

bool CountsForNavigation(const Collider& collider) {
  return collider.navArea() != Collider::NavArea::None && !collider.isTrigger() && collider.IsActiveAndEnabled();
}

NavBox BoxOf(const Collider& collider) {
  // A box collider keeps its rotation, so a ramp stays a ramp; its world bounds would flatten it
  // into a block.
  if (auto* box = dynamic_cast<const BoxCollider*>(&collider))
    return {box->shapeToWorld() * glm::scale(Mat4(1.f), box->size()), collider.navArea()};
  Bounds bounds = collider.worldBounds();
  return NavBox::Aligned(bounds.center(), bounds.size(), collider.navArea());
}

}  // namespace

std::vector<NavBox> CollectNavBoxes(const World& world) {
  std::vector<NavBox> boxes;
  for (const Collider* collider : world.FindComponents<Collider>())
    if (CountsForNavigation(*collider)) boxes.push_back(BoxOf(*collider));
  return boxes;
}

}  // namespace engine
