#include "game/gameplay/interactions/particle_collision.hpp"

#include "engine/core/object.hpp"
#include "engine/scene/registry.hpp"

namespace Gameplay::Interactions {

void ParticleCollision::Bind(engine::Registry& r) {
  r.Type<ParticleCollision>().Field("onCollision", &ParticleCollision::onCollision).Method("Collision", &ParticleCollision::Collision);
}

void OnBulletCollide::Bind(engine::Registry& r) { r.Type<OnBulletCollide>(); }

void OnBulletCollide::OnParticleCollision(engine::Object& hit) {
  if (auto* target = hit.GetComponent<ParticleCollision>()) target->onCollision.Invoke();
}

}  // namespace Gameplay::Interactions
