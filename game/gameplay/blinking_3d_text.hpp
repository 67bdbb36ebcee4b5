#pragma once
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Registry;
class Text3D;
}  // namespace engine

namespace Gameplay {

// Blinks a 3D text: shows `text` for turnOnTime seconds, then nothing for turnOffTime.
// A new `text` shows from the next on-phase, not at once.
class Blinking3DText final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.Blinking3DText";
  static void Bind(engine::Registry& r);

  void Awake() override;
  void Update() override;

  engine::Ref<engine::Text3D> TextMesh;
  std::string text;
  float turnOnTime = 0.f;
  float turnOffTime = 0.f;

 private:
  float timer = 0.f;
  bool turnedOn = true;
};

}  // namespace Gameplay
