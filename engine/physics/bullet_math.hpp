#pragma once
// Conversions between the runtime's GLM types and Bullet's (internal to engine/physics).
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.hpp"

namespace engine {

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace engine
