/*
 * Mixes short hand-made sounds through SoundMixer and compares the 16-bit stereo output with
 * computed values. Start claims a voice for a sound at a volume and each Mix call carries the
 * playing sounds forward, so the order and frame counts of the calls decide what is heard. A frame
 * is two samples side by side, so tests that look at one side use even indexes.
 */
#include "engine/effects/sdl_sound/sound_mixer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Mixes `frames` stereo frames into a buffer that starts out as noise, so silence is written.
std::vector<int16_t> Mix(SoundMixer& mixer, size_t frames) {
  std::vector<int16_t> stereo(frames * 2, 12345);
  mixer.Mix(stereo);
  return stereo;
}

TEST(SoundMixer, WritesSilenceWhenNothingPlays) {
  SoundMixer mixer;
  for (int16_t sample : Mix(mixer, 64)) EXPECT_EQ(sample, 0);
}

TEST(SoundMixer, PlaysASoundOnceAtItsVolumeOnBothSidesThenFreesItsVoice) {
  SoundMixer mixer;
  const std::vector<float> sound{0.5f, -1.f, 0.25f};
  ASSERT_TRUE(mixer.Start(sound, 0.5f));
  EXPECT_EQ(mixer.playing(), 1u);
  const std::vector<int16_t> out = Mix(mixer, 5);
  // Each value is sample times volume times 32767, cut towards zero: 0.5 * 0.5 gives 8191.75,
  // stored as 8191. The last two frames lie past the sound's end.
  const int16_t expected[] = {8191, 8191, -16383, -16383, 4095, 4095, 0, 0, 0, 0};
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], expected[i]) << i;
  EXPECT_EQ(mixer.playing(), 0u);
}

TEST(SoundMixer, SoundsAddUpAndClipAtFullScale) {
  SoundMixer mixer;
  const std::vector<float> loud{0.8f, 0.8f, -0.8f};
  const std::vector<float> quiet{0.1f};
  mixer.Start(loud, 1.f);
  mixer.Start(loud, 1.f);
  mixer.Start(quiet, 1.f);
  const std::vector<int16_t> out = Mix(mixer, 3);
  // 0.8 + 0.8 + 0.1 is 1.7, which must clip rather than wrap round to a negative sample.
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[2], 32767);
  EXPECT_EQ(out[4], -32767);
}

// A sound that starts while another plays begins at its own first sample.
TEST(SoundMixer, ALaterPlayStartsWhereTheMixIsNow) {
  SoundMixer mixer;
  const std::vector<float> steady(8, 0.5f);
  mixer.Start(steady, 1.f);
  Mix(mixer, 4);
  const std::vector<float> blip{0.25f};
  mixer.Start(blip, 1.f);
  const std::vector<int16_t> out = Mix(mixer, 2);
  EXPECT_EQ(out[0], static_cast<int16_t>(0.75f * 32767.f));
  EXPECT_EQ(out[2], static_cast<int16_t>(0.5f * 32767.f));
}

TEST(SoundMixer, PlaysBeyondItsVoicesAreDroppedUntilOneEnds) {
  SoundMixer mixer;
  const std::vector<float> shortSound{0.01f};
  const std::vector<float> longSound(100, 0.01f);
  ASSERT_TRUE(mixer.Start(shortSound, 1.f));
  for (size_t i = 1; i < SoundMixer::kVoices; ++i) ASSERT_TRUE(mixer.Start(longSound, 1.f));
  EXPECT_FALSE(mixer.Start(longSound, 1.f));
  // One frame finishes the one-sample sound and frees its voice.
  Mix(mixer, 1);
  EXPECT_EQ(mixer.playing(), SoundMixer::kVoices - 1);
  EXPECT_TRUE(mixer.Start(longSound, 1.f));
}

}  // namespace
}  // namespace engine
