/*
 * Loads a small JSON scene through the registry and scene loader and checks what reaches the
 * effect components. Each case builds the text for one object's component list, writes it to a
 * temporary file, loads it into the fixture's world and then inspects the object or the error
 * raised. The effects must be registered before a load, so that the loader can find the component
 * types by name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/core/world.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/effects/register_effects.hpp"
#include "engine/effects/sound_source.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_loader.hpp"

namespace engine {
namespace {

class EffectsSceneTest : public ::testing::Test {
 protected:
  EffectsSceneTest() {
    RegisterEffects(registry_);
    InstallEffects(world_);
  }
  // Loads one object "gun" with the given components.
  void LoadGun(const std::string& components) {
    // One file per test process: ctest runs the cases of this suite side by side.
    std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / ("effects_scene_" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the loader opens it.
    std::ofstream(file) << R"({"objects": [{"id": "gun", "components": [)" << components << "]}]}";
    SceneLoader(registry_, ::testing::TempDir()).Load(world_, file, 0);
  }

  Registry registry_;
  World world_;
};

TEST_F(EffectsSceneTest, SceneFieldsReachTheComponents) {
  LoadGun(R"({"type": "ParticleEmitter", "rate": 0, "burst": 4, "spread": 3, "colour": [1, 0, 0, 1],
              "loop": false, "collision": true, "playOnAwake": true},
             {"type": "SoundSource", "sound": "shot", "volume": 0.5})");
  Object& gun = *world_.FindById("gun");
  const ParticleEmitter& emitter = *gun.GetComponent<ParticleEmitter>();
  EXPECT_EQ(emitter.settings().burst, 4);
  EXPECT_FLOAT_EQ(emitter.settings().spread, 3.f);
  EXPECT_EQ(emitter.settings().colour, Vec4(1, 0, 0, 1));
  EXPECT_TRUE(emitter.settings().collision);
  EXPECT_TRUE(emitter.isPlaying()) << "played on awake";
  // The burst of 4 is there without a frame having run: the load alone wakes the emitter and
  // starts its cycle.
  EXPECT_EQ(emitter.particles().size(), 4u);
  EXPECT_FLOAT_EQ(gun.GetComponent<SoundSource>()->volume(), 0.5f);
}

TEST_F(EffectsSceneTest, BadValuesRefuseTheScene) {
  struct Case {
    const char* components;
    const char* message;
  };
  // 1e300 and 1e39 are finite as doubles but beyond a float's range of about 3.4e38, so they have
  // to be refused before being stored as infinity. Those messages are checked only up to the field
  // name.
  for (const Case& c :
       {Case{R"({"type": "ParticleEmitter", "spread": 200})", "ParticleEmitter.spread: must be from 0 to 180 degrees"},
        Case{R"({"type": "ParticleEmitter", "rate": -1})", "ParticleEmitter.rate: must not be negative"},
        Case{R"({"type": "ParticleEmitter", "rate": 1e300})", "ParticleEmitter.rate: "},
        Case{R"({"type": "ParticleEmitter", "speed": -1e39})", "ParticleEmitter.speed: "},
        Case{R"({"type": "ParticleEmitter", "colour": [1, 1, 1e39, 1]})", "ParticleEmitter.colour: "},
        Case{R"({"type": "SoundSource"})", "SoundSource.sound: required field is missing"},
        Case{R"({"type": "SoundSource", "sound": "shot", "volume": 2})", "SoundSource.volume: must be from 0 to 1"}}) {
    try {
      LoadGun(c.components);
      ADD_FAILURE() << "accepted " << c.components;
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// A rate no pool can keep up with fills the pool in one step and goes on costing no more.
TEST_F(EffectsSceneTest, AHugeRateFillsThePoolAndNoMore) {
  // The long lifetime keeps particles from dying during the test, so a full pool has no room and
  // the count must stay at 50 through the ten further frames.
  LoadGun(R"({"type": "ParticleEmitter", "rate": 1e9, "maxParticles": 50, "lifetime": 100, "playOnAwake": true})");
  const ParticleEmitter& emitter = *world_.FindById("gun")->GetComponent<ParticleEmitter>();
  world_.Frame(Time::kFixedDeltaTime);
  EXPECT_EQ(emitter.particles().size(), 50u);
  for (int i = 0; i < 10; ++i) world_.Frame(Time::kFixedDeltaTime);
  EXPECT_EQ(emitter.particles().size(), 50u);
}

}  // namespace
}  // namespace engine
