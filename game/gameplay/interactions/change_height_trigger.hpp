#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scheduler.hpp"

namespace engine {
class Registry;
}  // namespace engine

namespace Cameras {
class SmoothFollow;
}  // namespace Cameras

namespace Gameplay::Interactions {

// A zone that, the first time the controlled body enters it, eases that body to a new
// height and the camera's vertical target offset to a new value. Once per scene load.
class ChangeHeightTrigger final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.Interactions.ChangeHeightTrigger";
  static void Bind(engine::Registry& r);

  // Both values count as arrived within this distance (they are not snapped).
  static constexpr float kArrived = 0.1f;

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  // One frame of the climb; false once both values have arrived (or the camera is gone).
  bool Approach(engine::Transform& body);

  bool _applied = false;
  engine::Subscription _disposable;
  float toHeight = 0.f;
  engine::Ref<Cameras::SmoothFollow> camController;
  float camOffsetY = 0.f;
  // Applied once per frame, not scaled by frame time: faster at higher frame rates.
  float speed = 0.05f;
};

}  // namespace Gameplay::Interactions
