#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/event_hook.hpp"

namespace engine {
class Registry;
}

namespace Gameplay::Interactions {

// On an object that bullets can hit: what the hit sets off.
class ParticleCollision final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.Interactions.ParticleCollision";
  static void Bind(engine::Registry& r);

  void Collision() { onCollision.Invoke(); }

  engine::EventHook onCollision;
};

}  // namespace Gameplay::Interactions
