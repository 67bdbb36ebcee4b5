#include "engine/effects/sdl_sound/sdl_sound_backend.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/quote.hpp"
#include "engine/effects/sdl_sound/sound_synth.hpp"

namespace engine {
namespace {

constexpr int kMixChannels = 16;
constexpr int kDeviceBufferFrames = 1024;

void Report(const std::string& line) { std::fprintf(stderr, "haunt: %s\n", line.c_str()); }

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 16-bit mono WAV in memory, so SDL_mixer converts it to whatever format the device took.
std::vector<uint8_t> WavFile(const std::vector<float>& samples) {
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> wav;
  wav.reserve(44 + dataBytes);
  auto tag = [&](const char* fourCc) { wav.insert(wav.end(), fourCc, fourCc + 4); };
  tag("RIFF");
  PutLittleEndian(wav, 36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  PutLittleEndian(wav, 16, 4);
  PutLittleEndian(wav, 1, 2);  // PCM
  PutLittleEndian(wav, 1, 2);  // mono
  PutLittleEndian(wav, kSynthSampleRate, 4);
  PutLittleEndian(wav, kSynthSampleRate * 2, 4);
  PutLittleEndian(wav, 2, 2);
  PutLittleEndian(wav, 16, 2);
  tag("data");
  PutLittleEndian(wav, dataBytes, 4);
  for (float s : samples) {
    const auto value = static_cast<int16_t>(std::clamp(s, -1.f, 1.f) * 32767.f);
    PutLittleEndian(wav, static_cast<uint16_t>(value), 2);
  }
  return wav;
}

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

bool StartMixer() {
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(kSynthSampleRate, AUDIO_S16SYS, 2, kDeviceBufferFrames) == 0) return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

}  // namespace

SdlSoundBackend::SdlSoundBackend(const SoundBook& sounds) {
  open_ = OpenDevice();
  LoadSounds(sounds);
}

SdlSoundBackend::~SdlSoundBackend() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (const Sound& sound : sounds_) {
    if (sound.chunk != nullptr) Mix_FreeChunk(sound.chunk);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundBackend::OpenDevice() {
  if (StartMixer()) {
    driver_ = SDL_GetCurrentAudioDriver();
    audible_ = driver_ != "dummy" && driver_ != "disk";
    return true;
  }
  // No sound card (a server, a container): SDL's own init can succeed while the device
  // will not open. The dummy driver keeps the mixer, and every play, working in silence.
  const std::string reason = SDL_GetError();
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  const bool silentOpen = StartMixer();
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (silentOpen) driver_ = SDL_GetCurrentAudioDriver();
  Report("no audio device (" + reason + "); sounds are silent");
  return silentOpen;
}

// Without a mixer the sounds keep their lengths, so plays last as long as they would be heard.
void SdlSoundBackend::LoadSounds(const SoundBook& sounds) {
  if (open_) Mix_AllocateChannels(kMixChannels);
  for (const auto& [name, recipe] : sounds) {
    const std::vector<float> samples = Synthesise(recipe);
    Mix_Chunk* chunk = nullptr;
    if (open_) {
      const std::vector<uint8_t> wav = WavFile(samples);
      chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
      if (chunk == nullptr) Report("cannot load the sound " + Quote(name) + ": " + Mix_GetError());
    }
    sounds_.push_back({name, chunk, static_cast<float>(samples.size()) / kSynthSampleRate});
  }
}

float SdlSoundBackend::Play(std::string_view sound, float volume) {
  const auto found = std::find_if(sounds_.begin(), sounds_.end(), [sound](const Sound& s) { return s.name == sound; });
  if (found == sounds_.end()) {
    if (reportedUnknown_.insert(std::string(sound)).second) {
      Report("no sound named " + Quote(sound) + "; it plays silently");
    }
    return 0.f;
  }
  // With every channel busy the play is dropped, as a crowded mixer would drop it anyway.
  const int channel = found->chunk != nullptr ? Mix_GroupAvailable(-1) : -1;
  if (channel >= 0) {
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
    Mix_PlayChannel(channel, found->chunk, 0);
  }
  return found->seconds;
}

}  // namespace engine
