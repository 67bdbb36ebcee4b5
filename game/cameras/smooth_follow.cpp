#include "game/cameras/smooth_follow.hpp"

#include <cmath>

#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"

namespace Cameras {

namespace {

// The camera trails its desired horizontal position by this fraction per second of frame.
constexpr float kPositionLag = 3.f;

}  // namespace

void SmoothFollow::Bind(engine::Registry& r) {
  r.Type<SmoothFollow>()
      .Field("target", &SmoothFollow::target)
      .Field("distance", &SmoothFollow::distance)
      .Field("heightDamping", &SmoothFollow::heightDamping)
      .Field("rotationDamping", &SmoothFollow::rotationDamping)
      .Field("lockHeight", &SmoothFollow::lockHeight)
      .Field("height", &SmoothFollow::height)
      .Field("lockRotationAngle", &SmoothFollow::lockRotationAngle)
      .Field("rotationAngle", &SmoothFollow::rotationAngle)
      .Field("targetOffset", &SmoothFollow::targetOffset)
      .Field("heightOffset", &SmoothFollow::heightOffset)
      .Method("SetTarget", &SmoothFollow::SetTarget)
      .Method("SetTargetOffsetHeight", &SmoothFollow::SetTargetOffsetHeight)
      .Method("SetTargetOffsetZ", &SmoothFollow::SetTargetOffsetZ)
      .Method("SetHeightOffset", &SmoothFollow::SetHeightOffset)
      .Method("SetHeight", &SmoothFollow::SetHeight);
}

void SmoothFollow::Awake() {
  MonoCache::Awake();
  instance = this;
}

void SmoothFollow::OnDestroy() { instance.Reset(); }

void SmoothFollow::LateUpdate() {
  // A scene should give the target before the first frame; until it does, stay put.
  engine::Transform* followed = target.Get();
  if (!followed) return;
  const float dt = world().time().deltaTime;
  const engine::Vec3 point = followed->position() + targetOffset;

  const float heading = lockRotationAngle ? rotationAngle
                                          : engine::LerpAngle(transform->eulerAngles().y, followed->eulerAngles().y,
                                                              rotationDamping * dt);
  const float radians = glm::radians(heading);
  const engine::Vec3 direction(std::sin(radians), 0.f, std::cos(radians));
  const engine::Vec3 current = transform->position();
  const engine::Vec3 desired(point.x - direction.x * distance, current.y, point.z - direction.z * distance);

  // Eased from the desired point toward the current one, so the camera sits almost at the
  // desired point and trails it by the easing's fraction.
  const engine::Vec3 trailed = engine::Ease(desired, current, dt, kPositionLag);
  const float y = lockHeight ? height : engine::Ease(current.y, point.y + height, dt, heightDamping);

  transform->SetPosition({trailed.x, y, trailed.z});
  transform->LookAt({point.x, point.y + heightOffset, point.z});
}

}  // namespace Cameras
