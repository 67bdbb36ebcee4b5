#pragma once
// Exact yes-or-no overlap of two collider volumes, for trigger tests (internal to
// engine/physics). Cheaper than Bullet's contact test, which also works out the penetration
// depth that triggers do not need.
#include <btBulletDynamicsCommon.h>

namespace engine {

// A collider volume in world space: an oriented box, or a segment swept by a radius
// (a capsule; a sphere is a segment of length zero).
struct Volume {
  enum class Kind { Box, Swept };
  Kind kind = Kind::Swept;
  btTransform pose;       // box: its centre and orientation
  btTransform toBox;      // box: the inverse of its pose, worked out once for a trigger's many tests
  btVector3 halfExtents;  // box
  btVector3 a, b;         // swept: the segment's ends
  btScalar radius = 0;    // swept
};

// The volume of a box, sphere or capsule shape (Y axis) at `pose`.
Volume VolumeOf(const btCollisionShape& shape, const btTransform& pose);
bool VolumesOverlap(const Volume& p, const Volume& q);

}  // namespace engine
