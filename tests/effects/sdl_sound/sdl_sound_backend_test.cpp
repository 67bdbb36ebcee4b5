/*
 * Runs the sound backend against SDL audio drivers chosen through environment variables, so no
 * sound hardware is needed. A driver name that does not exist and the dummy driver cover the
 * returned lengths and the log lines; the disk driver captures the device's output for a
 * sample-by-sample check. The variables must be set before a backend is constructed, and they are
 * put back when the guards leave scope. Each backend lives in an inner block, so that the log or
 * file is read only after it has gone.
 */
#include "engine/effects/sdl_sound/sdl_sound_backend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "engine/effects/sdl_sound/sound_book.hpp"

namespace engine {
namespace {

// Sets an environment variable for one test and puts the old value back after it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied into a string because the pointer from getenv may not survive the setenv below.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      // A variable that was unset before must be removed again; an empty value would not be the
      // same thing.
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A small book of its own, so these tests hold whatever the game's sounds are.
const SoundBook kSounds = {
    {"shot", {0.3f, {SoundLayer{.kind = SoundLayer::Kind::Noise, .level = 2.f, .decay = 10.f}}}},
    {"win", {0.8f, {SoundLayer{.fromHz = 523.f, .toHz = 1046.f}}}},
    {"click", {0.05f, {SoundLayer{.fromHz = 2000.f, .toHz = 2000.f}}}},
};

// The length comes from the synthesised samples, not the recipe's seconds, so it matches what Play
// should return. An unknown name gives 0.
float LengthOf(std::string_view name) {
  for (const auto& [n, recipe] : kSounds)
    if (n == name) return static_cast<float>(Synthesise(recipe).size()) / kSynthSampleRate;
  return 0.f;
}

TEST(SdlSoundBackend, WithNoDeviceItPlaysSilentlyAndSaysSoOnce) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  testing::internal::CaptureStderr();
  {
    SdlSoundBackend sound(kSounds);
    EXPECT_FALSE(sound.audible());
    // Play still reports the sound's length in seconds, so callers can time themselves without a
    // device.
    EXPECT_NEAR(sound.Play("shot", 1.f), LengthOf("shot"), 1e-4f);
    EXPECT_NEAR(sound.Play("win", 0.5f), LengthOf("win"), 1e-4f);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountLines(log), 1) << log;
  EXPECT_NE(log.find("no audio device"), std::string::npos) << log;
}

TEST(SdlSoundBackend, UnknownNamesPlayNothingAndAreReportedOnce) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  testing::internal::CaptureStderr();
  {
    SdlSoundBackend sound(kSounds);
    EXPECT_EQ(sound.driver(), "dummy");
    EXPECT_EQ(sound.Play("kazoo", 1.f), 0.f);
    EXPECT_EQ(sound.Play("kazoo", 1.f), 0.f);
    EXPECT_GT(sound.Play("click", 1.f), 0.f);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountLines(log), 1) << log;
  EXPECT_NE(log.find("\"kazoo\""), std::string::npos) << log;
}

// SDL's disk driver writes what the device plays to a file (16-bit stereo, as the backend
// opens it), in real time: silence until a sound plays, the sound, then silence again.
class DiskOutput {
 public:
  // path_ is declared ahead of the guards, so it is already built when file_ takes its text. Any
  // file left by an earlier run is deleted, as its size would count as frames.
  DiskOutput() : driver_("SDL_AUDIODRIVER", "disk"), file_("SDL_DISKAUDIOFILE", path_.string()) {
    std::filesystem::remove(path_);
  }
  ~DiskOutput() { std::filesystem::remove(path_); }

  // Waits (up to a few seconds) until the device has written at least `frames` frames.
  bool WaitForFrames(size_t frames) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Frames() < frames) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  size_t Frames() const {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path_, ec);
    // A frame is one 16-bit sample for each side, 4 bytes; until the file exists the count is 0.
    return ec ? 0 : static_cast<size_t>(bytes) / (2 * sizeof(int16_t));
  }
  std::vector<int16_t> Samples() const {
    std::ifstream in(path_, std::ios::binary);
    std::vector<int16_t> samples(Frames() * 2);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
    return samples;
  }

 private:
  std::filesystem::path path_ = std::filesystem::temp_directory_path() / "haunt_sdl_sound_test.raw";
  ScopedEnv driver_;
  ScopedEnv file_;
};

TEST(SdlSoundBackend, TheDeviceGetsSilenceThenAPlayedSoundThenSilenceAgain) {
  const DiskOutput disk;
  const auto shotFrames = static_cast<size_t>(LengthOf("shot") * kSynthSampleRate);
  size_t framesBeforePlay = 0;
  {
    SdlSoundBackend sound(kSounds);
    ASSERT_EQ(sound.driver(), "disk");
    ASSERT_TRUE(disk.WaitForFrames(kSynthSampleRate / 10));
    // Every buffer written or being mixed by now was mixed before the play.
    framesBeforePlay = disk.Frames();
    sound.Play("shot", 1.f);
    // Allows for the whole sound plus a fifth of a second, so that silence after it is in the file
    // too.
    ASSERT_TRUE(disk.WaitForFrames(framesBeforePlay + shotFrames + kSynthSampleRate / 5));
  }
  const std::vector<int16_t> samples = disk.Samples();
  // Both count frames, not samples. If nothing is heard, first stays past the end and last at 0,
  // so the unsigned last - first below wraps to a huge value and fails.
  size_t first = samples.size(), last = 0;
  int16_t loudest = 0;
  for (size_t i = 0; i < samples.size(); i += 2) {
    ASSERT_EQ(samples[i], samples[i + 1]) << "the same mix on both sides, frame " << i / 2;
    if (samples[i] == 0) continue;
    first = std::min(first, i / 2);
    last = i / 2;
    loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(samples[i])));
  }
  EXPECT_GE(first, framesBeforePlay) << "nothing is heard before the play";
  EXPECT_GT(loudest, 10000) << "the shot is loud";
  EXPECT_LE(last - first, shotFrames) << "it plays once";
  EXPECT_LT(last + kSynthSampleRate / 10, samples.size() / 2) << "silence follows it";
}

}  // namespace
}  // namespace engine
