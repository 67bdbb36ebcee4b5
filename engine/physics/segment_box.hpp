#pragma once
// The closest points between a segment and a box, in closed form (internal to engine/physics):
// capsule–box contacts and trigger overlaps both stand on it. Inline: the contact step calls it
// for every character on every floor and wall.
#include <LinearMath/btVector3.h>

#include <algorithm>
#include <cmath>

namespace engine {

// The point of the box |x_i| <= half_i nearest to p.
inline btVector3 ClampToBox(const btVector3& p, const btVector3& half) {
  btVector3 q = p;
  q.setMax(-half);
  q.setMin(half);
  return q;
}

// Where the squared distance from a + t d to the box is least for t in [lo, hi], a stretch
// crossing no slab plane: the axes the point is past at the middle stay past all along, each
// adding the square of its distance to that plane, a quadratic in t. Where the distance is the
// same all along (a segment parallel to a face), the middle keeps the point clear of the
// stretch's ends.
inline btScalar SegmentPieceMinimum(const btVector3& a, const btVector3& d, const btVector3& half, btScalar lo,
                                    btScalar hi) {
  btVector3 mid = a + d * ((lo + hi) / 2);
  btScalar dd = 0, dw = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(mid[i]) <= half[i]) continue;
    btScalar plane = mid[i] > 0 ? half[i] : -half[i];
    dd += d[i] * d[i];
    dw += d[i] * (a[i] - plane);
  }
  return dd > 0 ? std::clamp(-dw / dd, lo, hi) : (lo + hi) / 2;
}

struct SegmentBoxPoints {
  btVector3 onSegment;
  btVector3 onBox;
};

// The closest points between the segment a + t (b - a), 0 <= t <= 1, and the box |x_i| <= half_i.
// The squared distance from the segment's point to the box sums, over the axes, the square of how
// far the point is past its slab; in t it is convex and quadratic between the (at most six) values
// where the point crosses a slab plane. The least of the pieces' minima, each in closed form, is
// the exact answer, with no iteration.
inline SegmentBoxPoints ClosestSegmentBoxPoints(const btVector3& a, const btVector3& b, const btVector3& half) {
  btVector3 d = b - a;
  btScalar cuts[8] = {0, 1};  // kept in order
  int count = 2;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) continue;
    for (btScalar plane : {-half[i], half[i]}) {
      btScalar t = (plane - a[i]) / d[i];
      if (!(t > 0 && t < 1)) continue;
      int k = count++;
      for (; cuts[k - 1] > t; --k) cuts[k] = cuts[k - 1];
      cuts[k] = t;
    }
  }
  SegmentBoxPoints best{a, ClampToBox(a, half)};
  for (int k = 0; k + 1 < count; ++k) {
    btVector3 p = a + d * SegmentPieceMinimum(a, d, half, cuts[k], cuts[k + 1]);
    btVector3 q = ClampToBox(p, half);
    if ((p - q).length2() < (best.onSegment - best.onBox).length2()) best = {p, q};
  }
  return best;
}

}  // namespace engine
