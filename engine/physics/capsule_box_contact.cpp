#include "engine/physics/capsule_box_contact.hpp"

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <LinearMath/btPoolAllocator.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/physics/segment_box.hpp"

namespace engine {

namespace {

// Core distances below this leave the closest points' normal to rounding: GJK hands such pairs to
// EPA from about the same distance (its squared error bound is 1e-6 in single precision).
constexpr btScalar kCoresTouch = btScalar(1e-3);
// The sine of the angle within which a segment runs along a face: about 1°.
constexpr btScalar kAlongFace = btScalar(0.02);
// Bullet's convex algorithm as its default configuration makes it: no perturbed extra contacts.
constexpr int kPerturbations = 0;
constexpr int kPerturbationMinPoints = 3;

// A capsule and a box in the box's frame: the capsule's core segment and radius, the box's core
// half extents and margin.
struct LocalPair {
  btVector3 a, b;
  btScalar radius;
  btVector3 half;
  btScalar margin;

  btVector3 At(btScalar t) const { return a.lerp(b, t); }
  // The surfaces' distance along `normal` between a segment point and a box point.
  btScalar Distance(const btVector3& onSegment, const btVector3& onBox, const btVector3& normal) const {
    return (onSegment - onBox).dot(normal) - radius - margin;
  }
};

LocalPair Local(const btCollisionObjectWrapper& capsuleWrap, const btCollisionObjectWrapper& boxWrap) {
  const auto& capsule = static_cast<const btCapsuleShape&>(*capsuleWrap.getCollisionShape());
  const auto& box = static_cast<const btBoxShape&>(*boxWrap.getCollisionShape());
  btTransform toBox = boxWrap.getWorldTransform().inverseTimes(capsuleWrap.getWorldTransform());
  btVector3 end(0, 0, 0);
  end[capsule.getUpAxis()] = capsule.getHalfHeight();
  // Bullet gives a box thinner than twice its margin a negative core; it is taken as flat.
  btVector3 half = box.getHalfExtentsWithoutMargin();
  half.setMax(btVector3(0, 0, 0));
  return {toBox(-end), toBox(end), capsule.getRadius(), half, box.getMargin()};
}

// The stretch [t0, t1] of the segment over the face the contact normal leaves, when the normal
// and the segment lie within a small angle of that face's normal and plane, and the whole
// stretch is within `threshold` of the face. `normal` becomes the face's.
bool StretchAlongFace(const LocalPair& pair, btVector3& normal, btScalar threshold, btScalar& t0, btScalar& t1) {
  int face = normal.closestAxis();
  btVector3 d = pair.b - pair.a;
  if (normal[face] * normal[face] < 1 - kAlongFace * kAlongFace ||
      d[face] * d[face] > kAlongFace * kAlongFace * d.length2())
    return false;
  t0 = 0;
  t1 = 1;
  for (int j = 0; j < 3; ++j) {
    if (j == face || d[j] == 0) continue;
    btScalar u = (-pair.half[j] - pair.a[j]) / d[j], v = (pair.half[j] - pair.a[j]) / d[j];
    t0 = std::max(t0, std::min(u, v));
    t1 = std::min(t1, std::max(u, v));
  }
  // The manifold takes points nearer each other than its threshold for one point.
  if ((t1 - t0) * d.length() <= threshold) return false;
  btVector3 faceNormal(0, 0, 0);
  faceNormal[face] = normal[face] > 0 ? 1 : -1;
  for (btScalar t : {t0, t1}) {
    btVector3 p = pair.At(t);
    if (pair.Distance(p, ClampToBox(p, pair.half), faceNormal) > threshold) return false;
  }
  normal = faceNormal;
  return true;
}

// A capsule–box pair's contacts in closed form. Bullet's own convex algorithm (GJK, then EPA) is
// kept inside for the steps where the cores meet, on this algorithm's manifold, and for time of
// impact; it is built here once, so that no step allocates.
class CapsuleBoxContact final : public btActivatingCollisionAlgorithm {
 public:
  CapsuleBoxContact(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                    const btCollisionObjectWrapper* body1, bool boxFirst)
      : btActivatingCollisionAlgorithm(ci, body0, body1), boxFirst_(boxFirst), manifold_(ci.m_manifold) {
    MakeFallback(body0, body1);
  }

  ~CapsuleBoxContact() override {
    if (ownManifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override;

  btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1, const btDispatcherInfo& info,
                                 btManifoldResult* result) override {
    return fallback_->calculateTimeOfImpact(body0, body1, info, result);
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
  }

 private:
  void MakeFallback(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1);
  btScalar BreakingThreshold(const btCollisionObject& body0, const btCollisionObject& body1) const;
  void AddContacts(btManifoldResult& result, const btTransform& boxPose, const LocalPair& pair,
                   const SegmentBoxPoints& closest, btScalar core, btScalar threshold) const;
  void Report(btManifoldResult& result, const btTransform& boxPose, const LocalPair& pair, const btVector3& onSegment,
              const btVector3& onBox, const btVector3& normal) const;

  bool boxFirst_;  // the box is body0: made by the swapped create function
  bool ownManifold_ = false;
  btPersistentManifold* manifold_;
  btGjkEpaPenetrationDepthSolver epa_;
  std::optional<btConvexConvexAlgorithm> fallback_;
};

// Made again once the manifold is, since Bullet's algorithm takes its manifold only when built.
void CapsuleBoxContact::MakeFallback(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1) {
  btCollisionAlgorithmConstructionInfo ci;
  ci.m_dispatcher1 = m_dispatcher;
  ci.m_manifold = manifold_;
  fallback_.emplace(manifold_, ci, body0, body1, &epa_, kPerturbations, kPerturbationMinPoints);
}

// The manifold's threshold, or before there is one, the threshold the dispatcher will give it.
btScalar CapsuleBoxContact::BreakingThreshold(const btCollisionObject& body0, const btCollisionObject& body1) const {
  if (manifold_) return manifold_->getContactBreakingThreshold();
  // Only a btCollisionDispatcher registers this algorithm, and it makes it for itself.
  const auto& dispatcher = static_cast<const btCollisionDispatcher&>(*m_dispatcher);
  if (!(dispatcher.getDispatcherFlags() & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD))
    return gContactBreakingThreshold;
  return btMin(body0.getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
               body1.getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
}

void CapsuleBoxContact::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                         const btDispatcherInfo& info, btManifoldResult* result) {
  const btCollisionObjectWrapper& boxWrap = boxFirst_ ? *body0 : *body1;
  LocalPair pair = Local(boxFirst_ ? *body1 : *body0, boxWrap);
  SegmentBoxPoints closest = ClosestSegmentBoxPoints(pair.a, pair.b, pair.half);
  btScalar core = (closest.onSegment - closest.onBox).length();
  btScalar threshold = BreakingThreshold(*body0->getCollisionObject(), *body1->getCollisionObject()) +
                       result->m_closestPointDistanceThreshold;
  if (!manifold_) {
    if (core - pair.radius - pair.margin > threshold) return;
    manifold_ = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
    ownManifold_ = true;
    MakeFallback(body0, body1);
  }
  result->setPersistentManifold(manifold_);
  if (core < kCoresTouch)
    fallback_->processCollision(body0, body1, info, result);
  else
    AddContacts(*result, boxWrap.getWorldTransform(), pair, closest, core, threshold);
  if (ownManifold_) result->refreshContactPoints();
}

void CapsuleBoxContact::AddContacts(btManifoldResult& result, const btTransform& boxPose, const LocalPair& pair,
                                    const SegmentBoxPoints& closest, btScalar core, btScalar threshold) const {
  btVector3 normal = (closest.onSegment - closest.onBox) / core;
  btScalar t0, t1;
  if (!StretchAlongFace(pair, normal, threshold, t0, t1))
    return Report(result, boxPose, pair, closest.onSegment, closest.onBox, normal);
  // Lying along the face, the capsule rests on both ends of the stretch at once, where GJK would
  // give one point a step and leave the manifold to gather the other over later steps.
  for (btScalar t : {t0, t1}) {
    btVector3 p = pair.At(t);
    Report(result, boxPose, pair, p, ClampToBox(p, pair.half), normal);
  }
}

// As GJK reports a contact: the normal points from body1 to body0, the point is on body1's
// surface, the distance is negative when the surfaces overlap.
void CapsuleBoxContact::Report(btManifoldResult& result, const btTransform& boxPose, const LocalPair& pair,
                               const btVector3& onSegment, const btVector3& onBox, const btVector3& normal) const {
  btScalar distance = pair.Distance(onSegment, onBox, normal);
  btVector3 worldNormal = boxPose.getBasis() * normal;
  if (boxFirst_)
    result.addContactPoint(-worldNormal, boxPose(onSegment - normal * pair.radius), distance);
  else
    result.addContactPoint(worldNormal, boxPose(onBox + normal * pair.margin), distance);
}

struct CreateCapsuleBoxContact final : btCollisionAlgorithmCreateFunc {
  explicit CreateCapsuleBoxContact(bool boxFirst) { m_swapped = boxFirst; }

  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxContact));
    return new (memory) CapsuleBoxContact(ci, body0, body1, m_swapped);
  }
};

}  // namespace

void RegisterCapsuleBoxContacts(btCollisionDispatcher& dispatcher) {
  // Bullet's pool hands out its fixed-size slots whatever size is asked for.
  int slot = dispatcher.getCollisionConfiguration()->getCollisionAlgorithmPool()->getElementSize();
  if (slot < int(sizeof(CapsuleBoxContact)))
    throw std::logic_error("capsule-box contacts: the collision configuration's algorithm slots hold " +
                           std::to_string(slot) + " bytes, the algorithm needs " +
                           std::to_string(sizeof(CapsuleBoxContact)));
  // Stateless, and shared by every dispatcher, which keeps pointers to them.
  static CreateCapsuleBoxContact capsuleFirst(false), boxFirst(true);
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleFirst);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxFirst);
}

}  // namespace engine
