#pragma once
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "game/movement/mono_cache.hpp"

namespace engine {
class Registry;
}  // namespace engine

namespace Cameras {

// The level camera: follows one target from behind and above, with damped height and
// heading and a slightly lagged horizontal position, always looking at the target.
// Setters take effect on the next frame's update; none moves the camera by itself.
class SmoothFollow final : public Movement::MonoCache {
 public:
  static constexpr std::string_view kTypeName = "Cameras.SmoothFollow";
  static void Bind(engine::Registry& r);

  // The live camera of the scene, from its creation to its destruction.
  static inline engine::Ref<SmoothFollow> instance;

  // Added to the target's position; level code and zones adjust it directly.
  engine::Vec3 targetOffset{0.f};

  float CamOffsetHeight() const { return targetOffset.y; }
  void SetTarget(engine::Transform* newTarget) { target = newTarget; }
  void SetTargetOffsetHeight(float offset) { targetOffset.y = offset; }
  void SetTargetOffsetZ(float offset) { targetOffset.z = offset; }
  void SetHeightOffset(float offset) { heightOffset = offset; }
  void SetHeight(float h) { height = h; }
  engine::Transform* Target() const { return target.Get(); }

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Transform> target;
  float distance = 10.f;
  float heightDamping = 2.f;    // per second
  float rotationDamping = 3.f;  // per second
  bool lockHeight = false;
  float height = 5.f;  // above the target point, or an absolute world height when lockHeight
  bool lockRotationAngle = false;
  float rotationAngle = 0.f;  // yaw in degrees, used when lockRotationAngle
  float heightOffset = 0.f;   // raises the look-at point only
};

}  // namespace Cameras
