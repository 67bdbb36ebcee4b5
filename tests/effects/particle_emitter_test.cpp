/*
 * Plays particle emitters in a World stepped by hand and checks emission, hits, pausing and the
 * play trace. MakeEmitter gives a short single cycle with a long particle lifetime, so particles
 * outlive emission and a test can tell an emitter that is playing from one that is emitting.
 * Settings are changed before Play, and the frames that follow move the particles. Physics is
 * installed before effects where it is used; one case leaves it out to check that particles step
 * without it.
 */
#include "engine/effects/particle_emitter.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/effects/register_effects.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/scene/registry.hpp"

namespace engine {
namespace {

constexpr float kDt = Time::kFixedDeltaTime;  // one particle step a frame

struct HitRecorder final : Component {
  static constexpr std::string_view kTypeName = "Test.HitRecorder";
  void OnParticleCollision(Object& hit) override { hits.push_back(hit.id()); }
  std::vector<std::string> hits;
};

class ParticleEmitterTest : public ::testing::Test {
 protected:
  ParticleEmitterTest() {
    world_.trace().Record(true);
    world_.log().SetEcho(false);
  }
  void InstallAll() {
    InstallPhysics(world_);
    InstallEffects(world_);
  }
  // A one-cycle emitter on a new object: `burst` particles at once, none after.
  ParticleEmitter& MakeEmitter(const char* name, int burst, Transform* parent = nullptr) {
    ParticleEmitter& e = world_.CreateObject(name, parent).AddComponent<ParticleEmitter>();
    ParticleSettings& s = e.settings();
    s.rate = 0.f;
    s.burst = burst;
    s.loop = false;
    s.duration = 0.1f;
    s.lifetime = 10.f;
    return e;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world_.Frame(kDt);
  }
  std::vector<std::string> ParticleTrace() {
    std::vector<std::string> out;
    for (const auto& e : world_.trace().recorded())
      if (e["kind"] == "particle") out.push_back(e["object"].get<std::string>() + " " + e["value"].get<std::string>());
    return out;
  }
  static std::vector<Vec3> Positions(const ParticleEmitter& e) {
    std::vector<Vec3> out;
    for (const Particle& p : e.particles()) out.push_back(p.position);
    return out;
  }

  World world_;
};

TEST_F(ParticleEmitterTest, HitReachesTheEmittersComponentsOncePerParticle) {
  InstallAll();
  Object& wall = world_.CreateObject("wall");
  wall.transform().SetPosition({0.f, 0.f, 5.f});
  // The wall is 0.5 deep and centred at z = 5, so its near face is at 4.75. A 5 degree spread
  // drifts at most about 0.42 m sideways by then, well inside its 2 m half-width.
  wall.AddComponent<BoxCollider>().SetSize({4.f, 4.f, 0.5f});

  ParticleEmitter& gun = MakeEmitter("gun", 3);
  gun.settings().speed = 10.f;
  gun.settings().spread = 5.f;
  gun.settings().collision = true;
  HitRecorder& recorder = gun.object().AddComponent<HitRecorder>();
  // Sits on the same object, so it would get the same hits if disabled components were called.
  HitRecorder& disabled = gun.object().AddComponent<HitRecorder>();
  disabled.SetEnabled(false);

  gun.Play();
  Run(20);  // 4 m of the 4.75 m to the wall's face
  EXPECT_TRUE(recorder.hits.empty());
  EXPECT_EQ(gun.particles().size(), 3u);
  // Fifty steps of 0.02 s at 10 m/s would cover 10 m, far enough for all three to have reached the
  // wall.
  Run(30);
  EXPECT_EQ(recorder.hits, (std::vector<std::string>{"wall#1", "wall#1", "wall#1"}));
  EXPECT_TRUE(disabled.hits.empty());
  EXPECT_TRUE(gun.particles().empty()) << "a particle dies on its hit";
  EXPECT_FALSE(gun.isPlaying()) << "the cycle is over and its particles are gone";
}

TEST_F(ParticleEmitterTest, PauseWithChildrenFreezesParticlesAndPlayResumesThem) {
  InstallAll();
  ParticleEmitter& gun = MakeEmitter("gun", 2);
  ParticleEmitter& spark = MakeEmitter("spark", 2, &gun.transform());
  gun.settings().spread = spark.settings().spread = 30.f;

  gun.Play();
  Run(10);
  std::vector<Vec3> gunAt = Positions(gun);
  std::vector<Vec3> sparkAt = Positions(spark);
  ASSERT_EQ(gunAt.size(), 2u);
  ASSERT_EQ(sparkAt.size(), 2u);

  gun.Pause();
  Run(25);
  EXPECT_TRUE(spark.isPaused());
  EXPECT_EQ(Positions(gun), gunAt);
  EXPECT_EQ(Positions(spark), sparkAt);

  gun.Play();
  Run(1);
  ASSERT_EQ(spark.particles().size(), 2u) << "resuming starts no new cycle";
  // A single step after resuming must continue from the paused position; time spent paused must
  // not be caught up.
  for (size_t i = 0; i < 2; ++i) {
    const Particle& p = spark.particles()[i];
    EXPECT_NEAR(glm::distance(p.position, sparkAt[i] + p.velocity * kDt), 0.f, 1e-5f);
  }
  EXPECT_EQ(ParticleTrace(), (std::vector<std::string>{"gun#1 play", "spark#2 play", "gun#1 pause", "spark#2 pause",
                                                       "gun#1 play", "spark#2 play"}));
}

TEST_F(ParticleEmitterTest, PlayStartsANewCycleOnlyOnceTheLastHasEnded) {
  InstallAll();
  ParticleEmitter& gun = MakeEmitter("gun", 1);
  gun.Play();
  Run(2);
  // Only 0.04 s of the cycle has passed, so this call adds no burst and, as the trace below shows,
  // no play event.
  gun.Play();  // still within its 0.1 s cycle
  EXPECT_EQ(gun.particles().size(), 1u);
  // This brings it to 0.24 s: past the 0.1 s cycle but far short of the 10 s lifetime, so the
  // emitter plays without emitting.
  Run(10);
  EXPECT_TRUE(gun.isPlaying());
  EXPECT_FALSE(gun.isEmitting());
  gun.Play();  // the next shot, while the first is still flying
  EXPECT_EQ(gun.particles().size(), 2u);
  EXPECT_EQ(ParticleTrace(), (std::vector<std::string>{"gun#1 play", "gun#1 play"}));
}

TEST_F(ParticleEmitterTest, EmitsAlongItsForwardWithinTheSpreadFromAFixedPool) {
  InstallAll();
  ParticleEmitter& hose = MakeEmitter("hose", 0);
  hose.transform().SetEulerAngles({0.f, 90.f, 0.f});  // forward is +X
  ParticleSettings& s = hose.settings();
  s.rate = 100.f;
  s.duration = 5.f;
  s.spread = 10.f;
  s.speed = 2.f;
  s.maxParticles = 20;
  hose.Play(false);
  // Half a second at 100 a second asks for 50 particles, and with a 10 s lifetime none dies to
  // make room, so the pool of 20 stays full.
  Run(25);
  ASSERT_EQ(hose.particles().size(), 20u) << "emission waits while the pool is full";
  for (const Particle& p : hose.particles()) {
    EXPECT_NEAR(glm::length(p.velocity), 2.f, 1e-4f);
    EXPECT_LE(AngleBetween(p.velocity, kWorldRight), 10.f + 1e-3f);
  }
}

TEST_F(ParticleEmitterTest, WithoutPhysicsParticlesStillStepAtTheFixedRate) {
  InstallEffects(world_);
  ParticleEmitter& gun = MakeEmitter("gun", 1);
  gun.settings().spread = 0.f;
  gun.settings().speed = 1.f;
  gun.Play();
  // Ten frames of 0.01 s make 0.1 s, which at 1 m/s is 0.1 m, in five steps of 0.02 s.
  for (int i = 0; i < 10; ++i) world_.Frame(0.01f);  // a step every other frame
  ASSERT_EQ(gun.particles().size(), 1u);
  EXPECT_NEAR(gun.particles()[0].position.z, 0.1f, 1e-5f);
}

TEST_F(ParticleEmitterTest, SettingsOutOfRangeAreRefused) {
  ParticleEmitter& gun = MakeEmitter("gun", 1);
  gun.settings().lifetime = 0.f;
  EXPECT_THROW(gun.Validate(), FieldError);
  // Put back in range first, so that the second throw can come only from the spread.
  gun.settings().lifetime = 1.f;
  gun.settings().spread = 200.f;
  EXPECT_THROW(gun.Validate(), FieldError);
}

}  // namespace
}  // namespace engine
