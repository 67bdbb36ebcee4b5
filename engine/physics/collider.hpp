#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/bounds.hpp"

class btCollisionShape;
class btConvexInternalShape;

namespace engine {

class Registry;
template <class T>
class TypeBuilder;
class RigidBody;
class PhysicsSystem;

// A collision volume on an object. Solid colliders block bodies and rays; trigger colliders
// only report overlaps (OnTriggerEnter/Stay/Exit to their own object's components). The solid
// colliders of an object with a RigidBody make up that body. Any other collider is static and
// is moved (teleported) whenever its transform moves; one on a child of a body's object rides
// along that way, never touching its own body. The object's world scale applies.
class Collider : public Component {
 public:
  // Scene fields may refer to any collider ("@door": its first box, sphere or capsule).
  static constexpr std::string_view kKindName = "collider";

  // How the navigation mesh treats the collider (scene field "navigation": "walkable" or
  // "obstacle"; left out: none).
  enum class NavArea { None, Walkable, Obstacle };

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // Local offset of the volume from the object's origin, in the object's space (scaled).
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 center);
  NavArea navArea() const { return navArea_; }
  void SetNavArea(NavArea area) { navArea_ = area; }

  // The RigidBody on this collider's object or the nearest ancestor that has one, or null.
  RigidBody* attachedRigidBody() const;
  // Whether this collider counts as moving for trigger pairs: it has a RigidBody, or a mover
  // (a navigation agent) marked it with PhysicsSystem::SetKinematicMover.
  bool IsMoving() const;

  // The volume's centre in world space.
  Vec3 worldCenter() const;
  // Local-to-world of the volume itself: the object's pose, offset by center (scale included).
  Mat4 shapeToWorld() const;
  // World-space axis-aligned bounds of the volume.
  virtual Bounds worldBounds() const = 0;
  // Whether a world-space point lies inside the volume (on its surface counts).
  virtual bool ContainsPoint(Vec3 point) const = 0;
  // In the physics world's terms: enabled on an active object, and not being destroyed.
  bool TakesPart() const;

  // Lifecycle: an enabled collider on an active object is in the physics world.
  void OnEnable() override;
  void OnDisable() override;

  // The order in which colliders first entered the physics world (0 before that); trigger
  // notifications are delivered in this order.
  uint64_t serial() const { return serial_; }

 protected:
  Collider() = default;
  // Scene fields every collider has ("center", "isTrigger", "navigation").
  template <class C>
  static TypeBuilder<C>& BindCommon(TypeBuilder<C>& builder);
  // A new Bullet shape for this volume at the object's current world scale.
  virtual std::unique_ptr<btCollisionShape> BuildShape() const = 0;
  // Makes `shape`, one BuildShape() made, exactly what BuildShape() would build now (the
  // object's world scale changed), in place and without allocating.
  virtual void ResizeShape(btCollisionShape& shape) const = 0;
  // For ResizeShape: gives `shape` the dimensions and margin of `fresh`, a shape of its kind.
  static void TakeSize(btCollisionShape& shape, const btConvexInternalShape& fresh);
  // The size changed: the physics world rebuilds the shape.
  void ShapeChanged();

  Vec3 center_{0.f};
  bool isTrigger_ = false;
  NavArea navArea_ = NavArea::None;

 private:
  friend class PhysicsSystem;
  friend class TriggerTracker;
  uint64_t serial_ = 0;
  uint32_t enableCount_ = 0;  // tells a re-enabled collider from its earlier stay in the world
  bool active_ = false;       // between OnEnable and OnDisable
  bool kinematicMover_ = false;
};

template <class C>
TypeBuilder<C>& Collider::BindCommon(TypeBuilder<C>& builder) {
  return builder.Field("center", static_cast<Vec3 C::*>(&Collider::center_))
      .Field("isTrigger", static_cast<bool C::*>(&Collider::isTrigger_))
      .Field("navigation", static_cast<NavArea C::*>(&Collider::navArea_));
}

// Inline: the trigger tracking asks this of every collider in every overlap, every step.
inline bool Collider::TakesPart() const { return active_ && !IsDestroyed() && !object().IsDestroyed(); }

}  // namespace engine
