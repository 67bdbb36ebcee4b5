#pragma once
// What the narrowphase and the solver read of a contact manifold, asked for ahead of their loops
// (internal to engine/physics).
#include <btBulletCollisionCommon.h>

#include <cstddef>

#include "engine/core/prefetch.hpp"

namespace engine {

// A manifold holds its four points first and its bodies, point count and thresholds after them.
// The contact loops read those and the first point (a body standing on the ground has that one).
inline void PrefetchContact(const btPersistentManifold& manifold) {
  constexpr size_t kPointsAt =
      (sizeof(btTypedObject) + alignof(btManifoldPoint) - 1) / alignof(btManifoldPoint) * alignof(btManifoldPoint);
  constexpr size_t kAfterPoints = kPointsAt + MANIFOLD_CACHE_SIZE * sizeof(btManifoldPoint);
  static_assert(kAfterPoints < sizeof(btPersistentManifold));
  const char* bytes = reinterpret_cast<const char*>(&manifold);
  PrefetchBytes(bytes + kPointsAt, sizeof(btManifoldPoint));
  PrefetchBytes(bytes + kAfterPoints, sizeof(btPersistentManifold) - kAfterPoints);
}

}  // namespace engine
