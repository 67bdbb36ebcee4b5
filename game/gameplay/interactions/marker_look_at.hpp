#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Registry;
}  // namespace engine

namespace Gameplay::Interactions {

// Turns a world-space marker so that its forward axis points at the main camera.
class MarkerLookAt final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.Interactions.MarkerLookAt";
  static void Bind(engine::Registry& r);

  void Start() override;
  void Update() override;

 private:
  // Taken before the first frame; a camera that replaces it later is not noticed.
  engine::Ref<engine::Transform> _cam;
};

}  // namespace Gameplay::Interactions
