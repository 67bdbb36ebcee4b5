/*
 * Hands a particle hit to the object struck by invoking the onCollision hook of its
 * ParticleCollision directly; an object without that component is ignored.
 */
#include "game/gameplay/interactions/on_bullet_collide.hpp"

#include "engine/core/object.hpp"
#include "engine/scene/registry.hpp"
#include "game/gameplay/interactions/particle_collision.hpp"

namespace Gameplay::Interactions {

void OnBulletCollide::Bind(engine::Registry& r) { r.Type<OnBulletCollide>(); }

void OnBulletCollide::OnParticleCollision(engine::Object& hit) {
  if (auto* target = hit.GetComponent<ParticleCollision>()) target->onCollision.Invoke();
}

}  // namespace Gameplay::Interactions
