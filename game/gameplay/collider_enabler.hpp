#pragma once
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Registry;
}

namespace Gameplay {

// Switches a list of colliders on or off together.
class ColliderEnabler final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.ColliderEnabler";
  static void Bind(engine::Registry& r);

  void Enable() { SetAll(true); }
  void Disable() { SetAll(false); }

  void Validate() const override;

  // Colliders of any shape ("@guard:CapsuleCollider"); anything else is refused at load.
  std::vector<engine::Ref<engine::Component>> comps;

 private:
  void SetAll(bool enabled);
};

}  // namespace Gameplay
