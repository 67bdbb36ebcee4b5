#pragma once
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

// On a gun's particle emitter: passes each bullet hit on to the ParticleCollision of the
// object that was hit, if it has one.
class OnBulletCollide final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.Interactions.OnBulletCollide";
  static void Bind(engine::Registry& r);

  void OnParticleCollision(engine::Object& hit) override;
};

}  // namespace Gameplay::Interactions
