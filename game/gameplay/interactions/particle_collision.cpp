/*
 * Registers the onCollision hook and, under the name Collision, a method that invokes that same
 * hook.
 */
#include "game/gameplay/interactions/particle_collision.hpp"

#include "engine/scene/registry.hpp"

namespace Gameplay::Interactions {

void ParticleCollision::Bind(engine::Registry& r) {
  r.Type<ParticleCollision>()
      .Field("onCollision", &ParticleCollision::onCollision)
      .Method("Collision", &ParticleCollision::Collision);
}

}  // namespace Gameplay::Interactions
