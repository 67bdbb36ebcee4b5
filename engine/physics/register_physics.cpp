/*
 * Makes the physics component types and the navigation-area enum known to a registry; each
 * component binds its own fields, so a new field needs no change here.
 */
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

void RegisterPhysics(Registry& registry) {
  // Scene files write "navigation": "walkable" or "obstacle".
  registry.Enum<Collider::NavArea>({"none", "walkable", "obstacle"});
  RigidBody::Bind(registry);
  BoxCollider::Bind(registry);
  SphereCollider::Bind(registry);
  CapsuleCollider::Bind(registry);
}

}  // namespace engine
