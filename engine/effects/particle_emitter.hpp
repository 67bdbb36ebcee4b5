#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class Registry;
class PhysicsSystem;

// One live particle, in world space.
struct Particle {
  Vec3 position{0.f};
  Vec3 velocity{0.f};
  float age = 0.f;  // seconds since it was emitted
  float lifetime = 1.f;
  float size = 1.f;
  Vec4 colour{1.f};
};

// An emitter's tuning; each member is the scene field of the same name.
struct ParticleSettings {
  float rate = 10.f;  // particles per second while emitting
  int burst = 0;      // particles at the start of each cycle
  float speed = 5.f;  // metres per second along the emission direction
  float lifetime = 5.f;
  float spread = 25.f;  // half-angle in degrees of the cone around the object's forward
  float size = 1.f;
  Vec4 colour{1.f};
  float gravity = 0.f;   // multiple of the world's gravity
  float duration = 5.f;  // seconds of one emission cycle
  bool loop = true;      // start a new cycle when one ends
  bool playOnAwake = false;
  bool collision = false;   // particles die on the first solid collider they meet
  int maxParticles = 1000;  // the pool; emission pauses while it is full
  int seed = 1;             // each emitter's own random sequence, so runs repeat
};

// Emits particles from its object along its forward direction. A particle that hits a solid
// collider (with "collision") dies and the emitter's object's components get
// OnParticleCollision(hit object), once per particle. Particles move in fixed steps, run by
// the EffectsSystem after physics; a paused emitter holds them where they are.
//
// Play on a stopped emitter, or on one whose last cycle has ended, starts a new cycle (and
// its burst); on a paused one it resumes where it was; on one still emitting it does
// nothing. With children, the same goes for the emitters on every descendant object.
class ParticleEmitter final : public Component, private ParticleSettings {
 public:
  static constexpr std::string_view kTypeName = "ParticleEmitter";
  static void Bind(Registry& r);

  void Play(bool withChildren = true);
  void Pause(bool withChildren = true);
  // Ends emission; the particles alive live out their lifetime.
  void Stop(bool withChildren = true);
  // Playing: emitting, or its last cycle's particles still alive.
  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isEmitting() const { return emitting_; }

  std::span<const Particle> particles() const { return particles_; }
  // Changes to maxParticles take effect at the next Play.
  ParticleSettings& settings() { return *this; }
  const ParticleSettings& settings() const { return *this; }

  void Validate() const override;
  void Awake() override;
  void OnDestroy() override;

  // ---- run by the EffectsSystem
  // One fixed step: emission, motion, collisions (recorded, not yet delivered).
  void Simulate(float dt, PhysicsSystem* physics);
  // Sends the hits of the last step to this object's components.
  void DeliverHits();

 private:
  enum class State { Stopped, Playing, Paused };

  void PlaySelf();
  void PauseSelf();
  void StopSelf();
  // Scene hooks act with children, as the defaults do.
  void PlayFromHook() { Play(); }
  void PauseFromHook() { Pause(); }
  void StopFromHook() { Stop(); }
  void StartCycle();
  void Emit(float dt);
  void Spawn();
  Vec3 RandomDirection();
  void Integrate(float dt, PhysicsSystem* physics);
  void EmitTrace(std::string_view value);
  template <class F>
  static F ParticleEmitter::*Setting(F ParticleSettings::*member) {
    return member;
  }

  State state_ = State::Stopped;
  bool emitting_ = false;
  float cycleTime_ = 0.f;
  float emitDebt_ = 0.f;             // fractional particles owed by the rate
  Random random_{1};                 // seeded from "seed" at Awake
  std::vector<Particle> particles_;  // capacity maxParticles, reserved at Play
  std::vector<Ref<Object>> hits_;    // capacity maxParticles
};

}  // namespace engine
