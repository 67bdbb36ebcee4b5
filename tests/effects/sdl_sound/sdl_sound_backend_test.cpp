#include "engine/effects/sdl_sound/sdl_sound_backend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/effects/sdl_sound/sound_book.hpp"

namespace engine {
namespace {

// Sets an environment variable for one test and puts the old value back after it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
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

// SDL's disk driver writes what the mixer outputs to a file as it plays, in real time.
TEST(SdlSoundBackend, PlayedSoundsReachTheMixedOutput) {
  const auto path = std::filesystem::temp_directory_path() / "haunt_sdl_sound_test.raw";
  std::filesystem::remove(path);
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", path.string());
  SdlSoundBackend sound(kSounds);
  ASSERT_EQ(sound.driver(), "disk");
  sound.Play("shot", 1.f);

  bool heard = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!heard && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(path, std::ios::binary);
    int16_t sample = 0;
    while (!heard && in.read(reinterpret_cast<char*>(&sample), sizeof sample)) heard = std::abs(sample) > 1000;
  }
  EXPECT_TRUE(heard) << "nothing louder than silence reached " << path;
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace engine
