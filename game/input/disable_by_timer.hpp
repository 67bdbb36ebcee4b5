#pragma once
#include <string_view>

#include "engine/core/component.hpp"

namespace engine {
class Registry;
}  // namespace engine

namespace Input {

// Deactivates its own object `time` seconds after it is created, and again after each time
// it is enabled. The timers are never cancelled: one started before the object was
// switched off and on again still fires.
class DisableByTimer final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Input.DisableByTimer";
  static void Bind(engine::Registry& r);

  // An enabled component starts both at creation; they fire together.
  void Awake() override { StartTimer(); }
  void OnEnable() override { StartTimer(); }

 private:
  void StartTimer();

  float time = 0.f;
};

}  // namespace Input
