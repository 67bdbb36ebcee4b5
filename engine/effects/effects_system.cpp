#include "engine/effects/effects_system.hpp"

#include <algorithm>

#include "engine/effects/particle_emitter.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

namespace {
constexpr double kStepTolerance = 1e-6;  // float frame times that should make a whole step do
}  // namespace

EffectsSystem::EffectsSystem(World& world, std::unique_ptr<SoundBackend> sound)
    : world_(world), sound_(sound ? std::move(sound) : std::make_unique<SilentSoundBackend>()) {}

void EffectsSystem::Add(ParticleEmitter& emitter) { emitters_.push_back(Ref<ParticleEmitter>(&emitter)); }

void EffectsSystem::Remove(ParticleEmitter& emitter) {
  std::erase_if(emitters_, [&emitter](const Ref<ParticleEmitter>& e) { return e.Get() == &emitter; });
}

void EffectsSystem::Step(float dt) {
  int steps = StepsThisFrame(dt);
  for (int i = 0; i < steps; ++i) RunFixedStep();
}

// One particle step per physics step, so that particles see each step's colliders; without
// physics, fixed steps of our own.
int EffectsSystem::StepsThisFrame(float dt) {
  if (PhysicsSystem* physics = world_.FindSystem<PhysicsSystem>()) {
    int steps = physics->stepsRun() - physicsStepsSeen_;
    physicsStepsSeen_ = physics->stepsRun();
    return steps;
  }
  accumulator_ += dt;
  int due = static_cast<int>((accumulator_ + kStepTolerance) / Time::kFixedDeltaTime);
  accumulator_ = std::max(0.0, accumulator_ - due * static_cast<double>(Time::kFixedDeltaTime));
  return std::min(due, PhysicsSystem::kMaxStepsPerFrame);  // a stalled frame drops the rest
}

void EffectsSystem::RunFixedStep() {
  PhysicsSystem* physics = world_.FindSystem<PhysicsSystem>();
  world_.time().deltaTime = Time::kFixedDeltaTime;  // hit handlers see the step's delta
  // By index and re-checked: a hit handler may create or destroy emitters.
  for (size_t i = 0; i < emitters_.size(); ++i) {
    ParticleEmitter* emitter = emitters_[i].Get();
    if (!emitter || !emitter->IsActiveAndEnabled()) continue;
    emitter->Simulate(Time::kFixedDeltaTime, physics);
    emitter->DeliverHits();
  }
}

}  // namespace engine
