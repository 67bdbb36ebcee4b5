#include "engine/effects/sdl_sound/sdl_sound_backend.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "engine/core/quote.hpp"
#include "engine/effects/sdl_sound/sound_synth.hpp"

namespace engine {
namespace {

constexpr int kDeviceBufferFrames = 1024;

void Report(const std::string& line) { std::fprintf(stderr, "haunt: %s\n", line.c_str()); }

// ALSA's library prints its own diagnostics straight to stderr when there is no sound card.
// They are held back while the device opens, so that a missing device is one line of ours.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// The default device, or 0 with SDL's error set (and the audio subsystem stopped again).
SDL_AudioDeviceID OpenAudio(const SDL_AudioSpec& wanted) {
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return device;
}

}  // namespace

SdlSoundBackend::SdlSoundBackend(const SoundBook& sounds) {
  for (const auto& [name, recipe] : sounds) sounds_.push_back({name, Synthesise(recipe)});
  OpenDevice();
}

SdlSoundBackend::~SdlSoundBackend() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSoundBackend::OpenDevice() {
  // SDL converts the mix to whatever the device takes.
  SDL_AudioSpec wanted{};
  wanted.freq = kSynthSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kDeviceBufferFrames;
  wanted.callback = FillBuffer;
  wanted.userdata = this;
  device_ = OpenAudio(wanted);
  if (device_ == 0) {
    Report(std::string("no audio device (") + SDL_GetError() + "); sounds are silent");
    return;
  }
  driver_ = SDL_GetCurrentAudioDriver();
  audible_ = driver_ != "dummy" && driver_ != "disk";
  SDL_PauseAudioDevice(device_, 0);
}

void SdlSoundBackend::FillBuffer(void* self, uint8_t* stream, int bytes) {
  auto* samples = reinterpret_cast<int16_t*>(stream);
  static_cast<SdlSoundBackend*>(self)->mixer_.Mix({samples, static_cast<size_t>(bytes) / sizeof(int16_t)});
}

float SdlSoundBackend::Play(std::string_view sound, float volume) {
  const auto found = std::find_if(sounds_.begin(), sounds_.end(), [sound](const Sound& s) { return s.name == sound; });
  if (found == sounds_.end()) {
    if (reportedUnknown_.insert(std::string(sound)).second)
      Report("no sound named " + Quote(sound) + "; it plays silently");
    return 0.f;
  }
  if (device_ != 0) {
    SDL_LockAudioDevice(device_);
    mixer_.Start(found->samples, volume);
    SDL_UnlockAudioDevice(device_);
  }
  return static_cast<float>(found->samples.size()) / kSynthSampleRate;
}

}  // namespace engine
