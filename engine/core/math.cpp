#include "engine/core/math.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float Clamp01(float x) { return std::clamp(x, 0.f, 1.f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }

float DeltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.f);
  if (d <= -180.f) d += 360.f;
  if (d > 180.f) d -= 360.f;
  return d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

Vec2 Normalise(Vec2 v) {
  float len = glm::length(v);
  return len > kNormaliseEpsilon ? v / len : Vec2(0.f);
}

Vec3 Normalise(Vec3 v) {
  float len = glm::length(v);
  return len > kNormaliseEpsilon ? v / len : Vec3(0.f);
}

float AngleBetween(Vec3 a, Vec3 b) {
  float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denom < 1e-15f) return 0.f;
  float c = std::clamp(glm::dot(a, b) / denom, -1.f, 1.f);
  return glm::degrees(std::acos(c));
}

TurnLimit::TurnLimit(float maxRadians)
    : cos(std::cos(std::clamp(maxRadians, 0.f, glm::pi<float>()))),
      sin(std::sin(std::clamp(maxRadians, 0.f, glm::pi<float>()))) {}

Vec3 RotateTowards(Vec3 current, Vec3 target, const TurnLimit& limit) {
  float curLen = glm::length(current);
  float tgtLen = glm::length(target);
  if (curLen < 1e-6f || tgtLen < 1e-6f) return current;
  Vec3 from = current / curLen;
  Vec3 to = target / tgtLen;
  // Within the limit exactly when the angle's cosine is at least the limit's: no arccosine.
  float cosAngle = glm::dot(from, to);
  if (cosAngle >= limit.cos) return to * curLen;
  // Turn within the plane of the two vectors, toward the part of `to` square to `from`.
  Vec3 side = to - from * cosAngle;
  if (glm::length(side) < 1e-6f) {
    // Opposite vectors: any perpendicular will do; prefer turning about world up.
    side = glm::cross(kWorldUp, from);
    if (glm::length(side) < 1e-6f) side = glm::cross(kWorldRight, from);
  }
  return glm::normalize(from * limit.cos + glm::normalize(side) * limit.sin) * curLen;
}

Vec3 RotateTowards(Vec3 current, Vec3 target, float maxRadians) {
  return RotateTowards(current, target, TurnLimit(maxRadians));
}

// A level forward under world up is a turn about Y alone, whose quaternion (cos h, 0, sin h, 0)
// for the half angle h is proportional to (1 + cos, sin) of the whole one. Of the two equal
// forms the one away from its zero is taken, which also gives the sign a matrix conversion
// gives (w positive while facing ahead of the side axis, y positive behind it).
Quat LevelLookRotation(Vec2 forward, float length) {
  const Vec2 wy = forward.y >= 0.f ? Vec2(length + forward.y, forward.x) : Vec2(forward.x, length - forward.y);
  const Vec2 unit = wy / glm::length(wy);
  return Quat(unit.x, 0.f, unit.y, 0.f);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  if (forward.y == 0.f && up == kWorldUp) return LevelLookRotation(Vec2(forward.x, forward.z), len);
  Vec3 z = forward / len;
  Vec3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-6f) {
    // Looking straight up or down: keep a stable right axis.
    x = glm::cross(Vec3(0, 0, z.y > 0 ? -1.f : 1.f), z);
    if (glm::length(x) < 1e-6f) x = kWorldRight;
  }
  x = glm::normalize(x);
  Vec3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(Quat a, Quat b, float t) { return glm::slerp(a, b, Clamp01(t)); }

float Ease(float value, float target, float dt, float k) { return Lerp(value, target, dt * k); }
Vec3 Ease(Vec3 value, Vec3 target, float dt, float k) { return Lerp(value, target, dt * k); }
Quat Ease(Quat value, Quat target, float dt, float k) { return Slerp(value, target, dt * k); }

bool EaseSettle(float& value, float target, float dt, float k) {
  value = Ease(value, target, dt, k);
  if (std::abs(target - value) >= kEaseSnap) return false;
  value = target;
  return true;
}

bool EaseSettle(Vec2& values, Vec2 targets, float dt, float k) {
  values = {Ease(values.x, targets.x, dt, k), Ease(values.y, targets.y, dt, k)};
  const Vec2 gap = glm::abs(targets - values);
  if (gap.x >= kEaseSnap || gap.y >= kEaseSnap) return false;
  values = targets;
  return true;
}

Quat AngleAxis(float degrees, Vec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

Quat EulerToQuat(Vec3 degrees) {
  Quat qx = glm::angleAxis(glm::radians(degrees.x), kWorldRight);
  Quat qy = glm::angleAxis(glm::radians(degrees.y), kWorldUp);
  Quat qz = glm::angleAxis(glm::radians(degrees.z), kWorldForward);
  return qy * qx * qz;
}

static float Wrap360(float deg) {
  float r = std::fmod(deg, 360.f);
  if (r < 0.f) r += 360.f;
  if (r >= 360.f - 1e-4f) r = 0.f;
  return r;
}

Vec3 QuatToEuler(Quat q) {
  // R = Ry * Rx * Rz: m[2][1] (row 1, column 2) = -sin(x).
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  float sx = std::clamp(-m[2][1], -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

}  // namespace engine
