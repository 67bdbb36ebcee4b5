#pragma once
// Vector and rotation helpers shared by the runtime and the game.
// Coordinates: +Y up, +Z forward, +X right (seen from behind a body facing +Z).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kNormaliseEpsilon = 0.00001f;
inline constexpr Vec3 kWorldUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kWorldForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kWorldRight{1.f, 0.f, 0.f};

float Clamp01(float x);
float Lerp(float a, float b, float t);
Vec2 Lerp(Vec2 a, Vec2 b, float t);
Vec3 Lerp(Vec3 a, Vec3 b, float t);
// Wraps b - a into (-180, 180] before interpolating, so the angle turns the short way.
float LerpAngle(float a, float b, float t);
// Angle difference b - a wrapped into (-180, 180].
float DeltaAngle(float a, float b);
// The zero vector when the length is at most kNormaliseEpsilon.
Vec2 Normalise(Vec2 v);
Vec3 Normalise(Vec3 v);
// The most a vector may turn in one step (clamped to [0, pi]), as the cosine and sine that
// turning needs, so that code turning many vectors by the same step works them out once.
struct TurnLimit {
  explicit TurnLimit(float maxRadians);
  float cos;
  float sin;
};
// Turns `current` toward `target` by at most the limit, keeping current's length.
Vec3 RotateTowards(Vec3 current, Vec3 target, const TurnLimit& limit);
Vec3 RotateTowards(Vec3 current, Vec3 target, float maxRadians);
// Angle between two vectors in degrees (0 when either is zero).
float AngleBetween(Vec3 a, Vec3 b);
// The rotation whose forward (+Z) axis points along `forward`, with `up` as up.
// Identity when forward is zero.
Quat LookRotation(Vec3 forward, Vec3 up = kWorldUp);
// LookRotation of the level direction (x, 0, z), given as the ground-plane pair (x, z) with
// its length (more than zero), for code that knows the length already: a turn about world
// up alone.
Quat LevelLookRotation(Vec2 forward, float length);
// Spherical interpolation with t clamped to [0, 1].
Quat Slerp(Quat a, Quat b, float t);
// Euler angles in degrees, applied Z, then X, then Y (yaw outermost).
Quat EulerToQuat(Vec3 degrees);
// Inverse of EulerToQuat; each angle in [0, 360).
Vec3 QuatToEuler(Quat q);
Quat AngleAxis(float degrees, Vec3 axis);
// Per-frame easing: value + (target - value) * clamp01(dt * k); a rotation slerps by that factor.
float Ease(float value, float target, float dt, float k);
Vec3 Ease(Vec3 value, Vec3 target, float dt, float k);
Quat Ease(Quat value, Quat target, float dt, float k);
// An easing that settles: once every eased value is closer than kEaseSnap to its target,
// all snap to their targets exactly. True once settled, when the easing should stop.
inline constexpr float kEaseSnap = 0.05f;
bool EaseSettle(float& value, float target, float dt, float k);
bool EaseSettle(Vec2& values, Vec2 targets, float dt, float k);

}  // namespace engine
