#pragma once
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Collider;
class Registry;
}  // namespace engine

namespace Gameplay {

// Switches a list of colliders on or off together.
class ColliderEnabler final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.ColliderEnabler";
  static void Bind(engine::Registry& r);

  void Enable() { SetAll(true); }
  void Disable() { SetAll(false); }

  // Colliders of any shape ("@guard", "@guard:CapsuleCollider").
  std::vector<engine::Ref<engine::Collider>> comps;

 private:
  void SetAll(bool enabled);
};

}  // namespace Gameplay
