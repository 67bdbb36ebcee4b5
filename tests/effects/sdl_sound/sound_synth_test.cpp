#include "engine/effects/sdl_sound/sound_synth.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(SoundSynth, EverySoundIsShortLoudEnoughAndFreeOfClicks) {
  ASSERT_FALSE(SynthSoundNames().empty());
  for (std::string_view name : SynthSoundNames()) {
    const std::vector<float> samples = SynthesiseSound(name);
    const float seconds = static_cast<float>(samples.size()) / kSynthSampleRate;
    EXPECT_GT(seconds, 0.02f) << name;
    EXPECT_LT(seconds, 3.f) << name;
    float peak = 0.f;
    for (float s : samples) {
      ASSERT_TRUE(std::isfinite(s)) << name;
      peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 0.2f) << name;
    EXPECT_LE(peak, 0.9f + 1e-4f) << name << " would clip when mixed";
    EXPECT_NEAR(samples.front(), 0.f, 1e-3f) << name << " starts with a click";
    EXPECT_NEAR(samples.back(), 0.f, 1e-3f) << name << " ends with a click";
  }
}

TEST(SoundSynth, SoundsRepeatExactlyAndUnknownNamesGiveNothing) {
  EXPECT_EQ(SynthesiseSound("shot"), SynthesiseSound("shot"));
  EXPECT_NE(SynthesiseSound("shot"), SynthesiseSound("step"));
  EXPECT_TRUE(SynthesiseSound("no-such-sound").empty());
}

}  // namespace
}  // namespace engine
