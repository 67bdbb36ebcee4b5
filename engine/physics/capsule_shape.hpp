#pragma once
#include <btBulletCollisionCommon.h>

namespace engine {

// A capsule whose broadphase box is its own. Bullet's capsule bounds the box around it as
// that box turns, so a character turned 45 degrees about its axis gets a box 41% wider than it
// is, and two characters 2 m apart in a crowd pair up (a manifold each, and one island for the
// whole row) although they can never touch. Here the box is the core segment's, widened by the
// radius: exact for any turn, and never larger than Bullet's.
class CapsuleShape final : public btCapsuleShape {
 public:
  using btCapsuleShape::btCapsuleShape;

  void getAabb(const btTransform& pose, btVector3& aabbMin, btVector3& aabbMax) const override {
    const btVector3 halfCore = pose.getBasis().getColumn(m_upAxis).absolute() * getHalfHeight();
    const btVector3 extent = halfCore + btVector3(getRadius(), getRadius(), getRadius());
    aabbMin = pose.getOrigin() - extent;
    aabbMax = pose.getOrigin() + extent;
  }
};

}  // namespace engine
