/*
 * Drives a SoundSource in a bare World and checks each play against the silent backend's list and
 * the world's trace. The object is set up while dormant, awakened, then stepped in fixed
 * quarter-second frames.
 */
#include "engine/effects/sound_source.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/effects/effects_system.hpp"
#include "engine/effects/register_effects.hpp"

namespace engine {
namespace {

TEST(SoundSource, PlaysGoToTheBackendAndTheTrace) {
  World world;
  world.trace().Record(true);
  // The reference cast throws std::bad_cast if another kind of backend was installed.
  auto& backend = dynamic_cast<SilentSoundBackend&>(InstallEffects(world).sound());

  Object& gun = world.CreateDormantObject("gun", "gun");
  SoundSource& source = gun.AddComponent<SoundSource>();
  source.SetSound("shot");
  source.SetVolume(0.7f);
  source.SetPlayOnAwake(true);
  world.Awaken({&gun});
  ASSERT_EQ(backend.plays().size(), 1u);
  EXPECT_EQ(backend.plays()[0].sound, "shot");
  EXPECT_FLOAT_EQ(backend.plays()[0].volume, 0.7f);

  world.Frame(0.25f);
  source.Play("win");
  EXPECT_EQ(source.sound(), "shot") << "playing another sound leaves the source's own";
  ASSERT_EQ(backend.plays().size(), 2u);
  EXPECT_EQ(backend.plays()[1].sound, "win");
  EXPECT_TRUE(source.isPlaying());
  // "win" started after the first frame, so this one brings it to 0.25 s and the next to 0.5 s,
  // where it counts as over.
  world.Frame(0.25f);
  EXPECT_TRUE(source.isPlaying());
  world.Frame(0.25f);
  EXPECT_FALSE(source.isPlaying()) << "the silent backend's sounds last half a second";

  std::vector<std::string> traced;
  for (const auto& e : world.trace().recorded())
    if (e["kind"] == "sound") traced.push_back(e["object"].get<std::string>() + " " + e["value"].get<std::string>());
  EXPECT_EQ(traced, (std::vector<std::string>{"gun shot", "gun win"}));
}

}  // namespace
}  // namespace engine
