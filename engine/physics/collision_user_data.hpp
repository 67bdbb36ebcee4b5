#pragma once
// What the physics system keeps in Bullet's user fields and proxies, for the queries and the trigger
// tracking that read them back (internal to engine/physics).
#include <btBulletDynamicsCommon.h>

namespace engine {

class Collider;

// User index of collision objects that count as moving for trigger pairs. Their user pointer
// is the RigidBody they belong to or ride on (null for static ones).
inline constexpr int kMovingObject = 1;

// Broadphase group of trigger objects. Their mask is 0: they make no pairs of their own.
inline constexpr int kTriggerGroup = 64;

// The collision object a broadphase proxy stands for.
inline const btCollisionObject& ObjectOf(const btBroadphaseProxy& proxy) {
  return *static_cast<const btCollisionObject*>(proxy.m_clientObject);
}

inline Collider* ColliderOfShape(const btCollisionShape* shape) {
  return static_cast<Collider*>(shape->getUserPointer());
}

inline bool SameBody(const btCollisionObject& a, const btCollisionObject& b) {
  return a.getUserPointer() != nullptr && a.getUserPointer() == b.getUserPointer();
}

}  // namespace engine
