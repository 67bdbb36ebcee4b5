#include "engine/physics/overlap.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/segment_box.hpp"

namespace engine {

namespace {

btScalar PointSegmentDistance2(const btVector3& p, const btVector3& a, const btVector3& b) {
  btVector3 ab = b - a;
  btScalar length2 = ab.length2();
  btScalar t = length2 > 0 ? std::clamp((p - a).dot(ab) / length2, btScalar(0), btScalar(1)) : 0;
  return (a + ab * t - p).length2();
}

// Squared distance between segments ab and cd (closest points by clamped projection).
btScalar SegmentSegmentDistance2(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& d) {
  btVector3 u = b - a, v = d - c, w = a - c;
  btScalar uu = u.dot(u), vv = v.dot(v), uv = u.dot(v), uw = u.dot(w), vw = v.dot(w);
  btScalar denom = uu * vv - uv * uv;
  btScalar s =
      denom > btScalar(1e-12) * uu * vv ? std::clamp((uv * vw - vv * uw) / denom, btScalar(0), btScalar(1)) : 0;
  btScalar t = vv > 0 ? (uv * s + vw) / vv : 0;
  if (t < 0 || t > 1) {
    t = std::clamp(t, btScalar(0), btScalar(1));
    s = uu > 0 ? std::clamp((uv * t - uw) / uu, btScalar(0), btScalar(1)) : 0;
  }
  return (a + u * s - (c + v * t)).length2();
}

// Squared distance from p to the box |x_i| <= half_i (0 inside it).
btScalar BoxDistance2(const btVector3& p, const btVector3& half) { return (p - ClampToBox(p, half)).length2(); }

// A box and a segment swept by a radius overlap where the segment's closest point comes within
// the radius of the box, found exactly. Most trigger pairs are settled before that: a body inside
// or beside the box has an end within the radius of it, and one well outside a padded extent
// clear of it on some axis.
bool BoxSweptOverlap(const Volume& box, const Volume& swept) {
  btVector3 a = box.toBox * swept.a, b = box.toBox * swept.b;
  const btVector3& h = box.halfExtents;
  btScalar radius2 = swept.radius * swept.radius;
  if (BoxDistance2(a, h) <= radius2 || BoxDistance2(b, h) <= radius2) return true;
  for (int axis = 0; axis < 3; ++axis)
    if (std::min(a[axis], b[axis]) - swept.radius > h[axis] || std::max(a[axis], b[axis]) + swept.radius < -h[axis])
      return false;
  SegmentBoxPoints closest = ClosestSegmentBoxPoints(a, b, h);
  return (closest.onSegment - closest.onBox).length2() <= radius2;
}

// Separating axis test: the boxes' 3 + 3 face normals and 9 edge cross products, each worked out
// from q's axes and centre in p's frame. Most pairs need none of them: q holds the ball of its
// least half-size about its centre and lies within the ball through its corners, so a centre that
// near p, or that far from it, settles the pair.
bool BoxBoxOverlap(const Volume& p, const Volume& q) {
  btVector3 t = p.pose.invXform(q.pose.getOrigin());
  const btVector3& a = p.halfExtents;
  const btVector3& b = q.halfExtents;
  btScalar distance2 = BoxDistance2(t, a);
  btScalar least = b[b.minAxis()];
  if (distance2 <= least * least) return true;
  if (distance2 > b.length2()) return false;
  btMatrix3x3 R = p.pose.getBasis().transposeTimes(q.pose.getBasis());  // R[i][j]: p's axis i · q's axis j
  // Edges a hair from parallel have a cross product of next to nothing, which rounding could
  // make look separating: the padding keeps such an axis from deciding.
  constexpr btScalar kParallel = btScalar(1e-6);
  btMatrix3x3 absR = R.absolute();
  for (int i = 0; i < 3; ++i) absR[i] += btVector3(kParallel, kParallel, kParallel);
  for (int i = 0; i < 3; ++i)
    if (std::abs(t[i]) > a[i] + b.dot(absR[i])) return false;
  for (int j = 0; j < 3; ++j)
    if (std::abs(t.dot(R.getColumn(j))) > a.dot(absR.getColumn(j)) + b[j]) return false;
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      btScalar reach = a[i1] * absR[i2][j] + a[i2] * absR[i1][j] + b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
      if (std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > reach) return false;
    }
  }
  return true;
}

}  // namespace

Volume VolumeOf(const btCollisionShape& shape, const btTransform& pose) {
  Volume v;
  v.pose = pose;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      v.kind = Volume::Kind::Box;
      v.toBox = pose.inverse();
      v.halfExtents = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      btVector3 axis = pose.getBasis().getColumn(1) * capsule.getHalfHeight();
      v.a = pose.getOrigin() - axis;
      v.b = pose.getOrigin() + axis;
      v.radius = capsule.getRadius();
      break;
    }
    default:  // a sphere
      v.a = v.b = pose.getOrigin();
      v.radius = static_cast<const btSphereShape&>(shape).getRadius();
      break;
  }
  return v;
}

bool VolumesOverlap(const Volume& p, const Volume& q) {
  using Kind = Volume::Kind;
  if (p.kind == Kind::Box && q.kind == Kind::Box) return BoxBoxOverlap(p, q);
  if (p.kind == Kind::Box) return BoxSweptOverlap(p, q);
  if (q.kind == Kind::Box) return BoxSweptOverlap(q, p);
  btScalar reach = p.radius + q.radius;
  if (p.a == p.b) return PointSegmentDistance2(p.a, q.a, q.b) <= reach * reach;
  if (q.a == q.b) return PointSegmentDistance2(q.a, p.a, p.b) <= reach * reach;
  return SegmentSegmentDistance2(p.a, p.b, q.a, q.b) <= reach * reach;
}

}  // namespace engine
