/*
 * Makes the two effect components known to a registry, and adds to a world the one system that
 * serves them, handing over ownership of the sound backend.
 */
#include "engine/effects/register_effects.hpp"

#include "engine/effects/effects_system.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/effects/sound_source.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

void RegisterEffects(Registry& r) {
  ParticleEmitter::Bind(r);
  SoundSource::Bind(r);
}

EffectsSystem& InstallEffects(World& world, std::unique_ptr<SoundBackend> sound) {
  return world.AddSystem(FramePhase::Physics, std::make_unique<EffectsSystem>(world, std::move(sound)));
}

}  // namespace engine
