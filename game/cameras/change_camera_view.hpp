#pragma once
#include <string_view>

#include "engine/core/component.hpp"

namespace engine {
class Registry;
}  // namespace engine

namespace Cameras {

// Smoothly brings the main camera 3 units closer along its target offset z, when the
// scene calls it (a capture hook, a trigger relay).
class ChangeCameraView final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Cameras.ChangeCameraView";
  static void Bind(engine::Registry& r);

  static constexpr float kCloser = 3.f;
  // Per-second easing rate of the offset; it snaps and stops within engine::kEaseSnap.
  static constexpr float kRate = 4.f;

  // Each call pulls a further 3 units from wherever the offset is then.
  void ChangeOnStart();
};

}  // namespace Cameras
