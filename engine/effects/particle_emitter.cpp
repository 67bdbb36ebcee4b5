/*
 * Simulates a pool of particles for one scene object and tells that object's components what the
 * particles hit. Playing starts a cycle, which sizes the pool and spawns the burst. After that the
 * EffectsSystem drives each fixed step by calling Simulate, which emits, moves and records hits,
 * and then DeliverHits, which runs the handlers once the particle list is settled. Whether the
 * emitter is playing and whether it is emitting are tracked separately, because particles outlive
 * the emission that made them.
 */
#include "engine/effects/particle_emitter.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/effects_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

namespace {

// Beyond this a scene value is a typo rather than an effect.
constexpr int kMaxPool = 100000;

// Depth first, and without touching `parent`'s own emitters: callers handle themselves first. The
// actions passed in are the ...Self variants, so a descendant is visited once instead of starting
// a walk of its own.
void ApplyToDescendants(Transform& parent, void (ParticleEmitter::*action)()) {
  for (Transform* child : parent.children()) {
    for (ParticleEmitter* e : child->object().GetComponents<ParticleEmitter>()) (e->*action)();
    ApplyToDescendants(*child, action);
  }
}

}  // namespace

// The settings sit in a private base, so Setting converts each member pointer to one of
// ParticleEmitter's. The hooks are the argument-free wrappers because a method pointer does not
// carry default arguments.
void ParticleEmitter::Bind(Registry& r) {
  r.Type<ParticleEmitter>()
      .Field("rate", Setting(&ParticleSettings::rate))
      .Field("burst", Setting(&ParticleSettings::burst))
      .Field("speed", Setting(&ParticleSettings::speed))
      .Field("lifetime", Setting(&ParticleSettings::lifetime))
      .Field("spread", Setting(&ParticleSettings::spread))
      .Field("size", Setting(&ParticleSettings::size))
      .Field("colour", Setting(&ParticleSettings::colour))
      .Field("gravity", Setting(&ParticleSettings::gravity))
      .Field("duration", Setting(&ParticleSettings::duration))
      .Field("loop", Setting(&ParticleSettings::loop))
      .Field("playOnAwake", Setting(&ParticleSettings::playOnAwake))
      .Field("collision", Setting(&ParticleSettings::collision))
      .Field("maxParticles", Setting(&ParticleSettings::maxParticles))
      .Field("seed", Setting(&ParticleSettings::seed))
      .Method("Play", &ParticleEmitter::PlayFromHook)
      .Method("Pause", &ParticleEmitter::PauseFromHook)
      .Method("Stop", &ParticleEmitter::StopFromHook);
}

void ParticleEmitter::Validate() const {
  const std::pair<const char*, float> numbers[] = {{"rate", rate},         {"speed", speed},     {"lifetime", lifetime},
                                                   {"spread", spread},     {"size", size},       {"gravity", gravity},
                                                   {"duration", duration}, {"colour", colour.r}, {"colour", colour.g},
                                                   {"colour", colour.b},   {"colour", colour.a}};
  // Needed besides the range checks below: an infinite rate, for one, would pass them.
  for (const auto& [field, value] : numbers)
    if (!std::isfinite(value)) throw FieldError(std::string(field) + ": expected a finite number");
  if (!(rate >= 0.f)) throw FieldError("rate: must not be negative");
  if (burst < 0) throw FieldError("burst: must not be negative");
  if (!(lifetime > 0.f)) throw FieldError("lifetime: must be more than 0 seconds");
  if (!(duration > 0.f)) throw FieldError("duration: must be more than 0 seconds");
  if (!(spread >= 0.f && spread <= 180.f)) throw FieldError("spread: must be from 0 to 180 degrees");
  if (!(size >= 0.f)) throw FieldError("size: must not be negative");
  if (maxParticles < 1 || maxParticles > kMaxPool)
    throw FieldError("maxParticles: must be from 1 to " + std::to_string(kMaxPool));
}

void ParticleEmitter::Awake() {
  // Must come before PlaySelf, whose burst already draws directions from this sequence.
  random_.Seed(static_cast<uint64_t>(seed));
  if (auto* system = world().FindSystem<EffectsSystem>())
    system->Add(*this);
  else
    world().log().Error("ParticleEmitter on \"" + object().id() +
                        "\": no effects system is installed; its particles will not move");
  if (playOnAwake) PlaySelf();
}

void ParticleEmitter::OnDestroy() {
  if (auto* system = world().FindSystem<EffectsSystem>()) system->Remove(*this);
}

// ---- play, pause, stop

void ParticleEmitter::Play(bool withChildren) {
  PlaySelf();
  if (withChildren) ApplyToDescendants(transform(), &ParticleEmitter::PlaySelf);
}

void ParticleEmitter::Pause(bool withChildren) {
  PauseSelf();
  if (withChildren) ApplyToDescendants(transform(), &ParticleEmitter::PauseSelf);
}

void ParticleEmitter::Stop(bool withChildren) {
  StopSelf();
  if (withChildren) ApplyToDescendants(transform(), &ParticleEmitter::StopSelf);
}

void ParticleEmitter::PlaySelf() {
  // Resuming leaves the cycle's clock and debt alone. An emitter paused after its last cycle ended
  // therefore only lets its remaining particles finish, with no new burst.
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return EmitTrace("play");
  }
  if (state_ == State::Playing && emitting_) return;
  state_ = State::Playing;
  StartCycle();
  EmitTrace("play");
}

void ParticleEmitter::PauseSelf() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  EmitTrace("pause");
}

void ParticleEmitter::StopSelf() {
  // Stopping a paused emitter sets its particles moving again, since Simulate holds them only in
  // the Paused state.
  if (state_ == State::Stopped) return;
  state_ = State::Stopped;
  emitting_ = false;
  EmitTrace("stop");
}

void ParticleEmitter::EmitTrace(std::string_view value) {
  if (object().Traced()) world().trace().Emit("particle", object().id(), {{"value", value}});
}

// ---- simulation

void ParticleEmitter::StartCycle() {
  // Reserved here rather than in Awake so that settings changed in code still size the pool.
  if (particles_.capacity() < static_cast<size_t>(maxParticles)) {
    // Must precede the burst: Spawn treats the capacity as its limit and drops everything while it
    // is zero. Particles left from an earlier cycle stay and take up room.
    particles_.reserve(maxParticles);
    // A particle dies on its first hit, so one step records no more hits than there are particles.
    hits_.reserve(maxParticles);
  }
  emitting_ = true;
  cycleTime_ = 0.f;
  emitDebt_ = 0.f;
  for (int i = 0; i < burst; ++i) Spawn();
}

void ParticleEmitter::Simulate(float dt, PhysicsSystem* physics) {
  hits_.clear();
  if (state_ == State::Paused) return;
  if (emitting_) Emit(dt);
  Integrate(dt, physics);
  // A finished cycle plays on until its last particle dies.
  if (state_ == State::Playing && !emitting_ && particles_.empty()) state_ = State::Stopped;
}

// Whole particles are spawned and the fraction is carried over. At rate 30 and a dt of 0.02 each
// step adds 0.6: the first spawns none, the second reaches 1.2, spawns one and keeps 0.2.
void ParticleEmitter::Emit(float dt) {
  emitDebt_ += rate * dt;
  // What the pool cannot hold is dropped rather than owed, so a huge rate costs one pool's worth.
  const float owed = std::floor(emitDebt_);
  const auto room = static_cast<float>(particles_.capacity() - particles_.size());
  // The minimum is taken in float, before the cast, because converting a float beyond int's range
  // is undefined.
  for (int i = static_cast<int>(std::min(owed, room)); i > 0; --i) Spawn();
  emitDebt_ -= owed;
  cycleTime_ += dt;
  if (cycleTime_ < duration) return;
  if (!loop) {
    emitting_ = false;
    return;
  }
  // Keeps the overshoot so that cycles do not drift: with a duration of 1, a clock at 1.01
  // restarts at 0.01.
  cycleTime_ -= duration;
  for (int i = 0; i < burst; ++i) Spawn();
}

// Copies the settings into the particle, so later changes to speed, lifetime, size or colour
// affect new particles only. Gravity and collision are read in Integrate and apply to those
// already alive.
void ParticleEmitter::Spawn() {
  if (particles_.size() >= particles_.capacity()) return;  // the pool is full: never grow mid-frame
  Particle& p = particles_.emplace_back();
  p.position = transform().position();
  p.velocity = RandomDirection() * speed;
  p.lifetime = lifetime;
  p.size = size;
  p.colour = colour;
}

// Uniform over the cone's cap around the object's forward.
Vec3 ParticleEmitter::RandomDirection() {
  float cosSpread = std::cos(glm::radians(spread));
  // Equal steps in the cosine cover equal areas of a sphere, whereas a uniform angle would crowd
  // the axis. For a spread of 60 the cosine runs from 0.5 to 1, and a draw of 0.5 gives 0.75,
  // about 41 degrees.
  float cosTheta = 1.f - random_.Value01() * (1.f - cosSpread);
  // Rounding could push the difference just below zero, and the square root would then be NaN.
  float sinTheta = std::sqrt(std::max(0.f, 1.f - cosTheta * cosTheta));
  float phi = glm::two_pi<float>() * random_.Value01();
  Vec3 local{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
  return transform().rotation() * local;
}

void ParticleEmitter::Integrate(float dt, PhysicsSystem* physics) {
  Vec3 acceleration = PhysicsSystem::kGravity * gravity;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    // An expiring particle neither moves nor collides in its last step: with lifetime 1 and dt
    // 0.25 it moves three times and dies on the fourth.
    bool dies = p.age >= p.lifetime;
    if (!dies) {
      Vec3 from = p.position;
      p.velocity += acceleration * dt;
      p.position += p.velocity * dt;
      if (collision && physics) {
        // Casts along the step's whole path, so a fast particle does not skip a thin collider
        // lying between its two positions.
        if (auto hit = physics->SegmentCast(from, p.position)) {
          hits_.push_back(Ref<Object>(&hit->collider->object()));
          dies = true;
        }
      }
    }
    if (!dies) {
      ++i;
      continue;
    }
    // The last particle fills the gap and `i` stays put, so it gets its own step next. This is
    // cheap but does not keep the particles in emission order.
    p = particles_.back();
    particles_.pop_back();
  }
}

void ParticleEmitter::DeliverHits() {
  Object& self = object();
  for (const Ref<Object>& ref : hits_) {
    Object* hit = ref.Get();
    // The object may have gone since the hit was recorded.
    if (!hit) continue;
    // By index: a handler may add components to this object.
    for (size_t i = 0; i < self.components().size(); ++i) {
      Component& c = *self.components()[i];
      // Checked afresh for each hit, so a component disabled by an earlier handler gets no further
      // calls.
      if (c.IsActiveAndEnabled() && !c.IsDestroyed()) c.OnParticleCollision(*hit);
    }
  }
  hits_.clear();
}

}  // namespace engine
