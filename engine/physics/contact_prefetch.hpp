#pragma once
// What the narrowphase and the solver read of a contact manifold, asked for ahead of their loops
// (internal to engine/physics).
#include <btBulletCollisionCommon.h>

#include <cstddef>

#include "engine/core/prefetch.hpp"

namespace engine {

// A manifold holds its four points first and its bodies, point count and thresholds after them.
constexpr size_t kManifoldPointsAt =
    (sizeof(btTypedObject) + alignof(btManifoldPoint) - 1) / alignof(btManifoldPoint) * alignof(btManifoldPoint);
constexpr size_t kManifoldAfterPoints = kManifoldPointsAt + MANIFOLD_CACHE_SIZE * sizeof(btManifoldPoint);
static_assert(kManifoldAfterPoints < sizeof(btPersistentManifold));

// The contact loops read those and the first point (a body standing on the ground has that one).
inline void PrefetchContact(const btPersistentManifold& manifold) {
  const char* bytes = reinterpret_cast<const char*>(&manifold);
  PrefetchBytes(bytes + kManifoldPointsAt, sizeof(btManifoldPoint));
  PrefetchBytes(bytes + kManifoldAfterPoints, sizeof(btPersistentManifold) - kManifoldAfterPoints);
}

// Sorting manifolds into islands reads only their two bodies.
inline void PrefetchManifoldBodies(const btPersistentManifold& manifold) {
  PrefetchBytes(reinterpret_cast<const char*>(&manifold) + kManifoldAfterPoints, 2 * sizeof(btCollisionObject*));
}

}  // namespace engine
