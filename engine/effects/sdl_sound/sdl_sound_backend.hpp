#pragma once
// Plays a game's sounds through SDL's audio device, mixed by our own SoundMixer. Every sound of
// the book is synthesised at construction. With no audio device nothing is heard: plays still
// report their length, and one line on stderr says so.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/effects/sdl_sound/sound_book.hpp"
#include "engine/effects/sdl_sound/sound_mixer.hpp"
#include "engine/effects/sound_backend.hpp"

namespace engine {

class SdlSoundBackend final : public SoundBackend {
 public:
  explicit SdlSoundBackend(const SoundBook& sounds);
  ~SdlSoundBackend() override;
  SdlSoundBackend(const SdlSoundBackend&) = delete;
  SdlSoundBackend& operator=(const SdlSoundBackend&) = delete;

  // An unknown name plays nothing, returns 0 and is reported once.
  float Play(std::string_view sound, float volume) override;

  // False when no real device could be opened, or SDL's silent drivers ("dummy", "disk") play.
  bool audible() const { return audible_; }
  // The SDL audio driver in use ("pulseaudio", "disk", ...), empty when no device opened.
  const std::string& driver() const { return driver_; }

 private:
  struct Sound {
    std::string name;
    std::vector<float> samples;
  };

  void OpenDevice();
  // SDL's audio thread asks for the next buffer.
  static void FillBuffer(void* self, uint8_t* stream, int bytes);

  uint32_t device_ = 0;  // 0: none open
  bool audible_ = false;
  std::string driver_;
  std::vector<Sound> sounds_;
  SoundMixer mixer_;
  std::unordered_set<std::string> reportedUnknown_;
};

}  // namespace engine
