#pragma once
#include <memory>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/sound_backend.hpp"

namespace engine {

class ParticleEmitter;

// The effects service of a World: steps every particle emitter once per physics step
// (Time::kFixedDeltaTime; install it after physics, in the same phase, so that particles
// move after the bodies) and holds the sound backend.
class EffectsSystem final : public System {
 public:
  EffectsSystem(World& world, std::unique_ptr<SoundBackend> sound);

  void Step(float dt) override;

  SoundBackend& sound() { return *sound_; }
  // The window swaps in its mixer once audio is open.
  void SetSoundBackend(std::unique_ptr<SoundBackend> sound) { sound_ = std::move(sound); }

  // Used by ParticleEmitter from Awake to OnDestroy.
  void Add(ParticleEmitter& emitter);
  void Remove(ParticleEmitter& emitter);

 private:
  int StepsThisFrame(float dt);
  void RunFixedStep();

  World& world_;
  std::unique_ptr<SoundBackend> sound_;
  std::vector<Ref<ParticleEmitter>> emitters_;  // in Awake order: the order they are stepped
  int physicsStepsSeen_ = 0;
  double accumulator_ = 0.0;  // only without physics
};

}  // namespace engine
