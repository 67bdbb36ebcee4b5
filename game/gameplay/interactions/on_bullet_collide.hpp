#pragma once
#include <string_view>

#include "engine/core/component.hpp"

namespace engine {
class Registry;
}

namespace Gameplay::Interactions {

// On a gun's particle emitter: passes each bullet hit on to the ParticleCollision of the
// object that was hit, if it has one.
class OnBulletCollide final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.Interactions.OnBulletCollide";
  static void Bind(engine::Registry& r);

  void OnParticleCollision(engine::Object& hit) override;
};

}  // namespace Gameplay::Interactions
