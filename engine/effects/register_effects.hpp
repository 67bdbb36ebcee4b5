#pragma once
#include <memory>

#include "engine/effects/sound_backend.hpp"

namespace engine {

class Registry;
class World;
class EffectsSystem;

// ParticleEmitter and SoundSource.
void RegisterEffects(Registry& r);
// The effects service (FramePhase::Physics): call after InstallPhysics so that particles
// step after the bodies. A null backend is the silent one.
EffectsSystem& InstallEffects(World& world, std::unique_ptr<SoundBackend> sound = nullptr);

}  // namespace engine
