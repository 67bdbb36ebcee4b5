#pragma once
// Plays a game's sounds through SDL_mixer. Every sound of the book is synthesised and loaded at
// construction. With no audio device it falls back to SDL's silent driver: plays still
// report their length, nothing is heard, and one line on stderr says so.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/effects/sdl_sound/sound_book.hpp"
#include "engine/effects/sound_backend.hpp"

struct Mix_Chunk;

namespace engine {

class SdlSoundBackend final : public SoundBackend {
 public:
  explicit SdlSoundBackend(const SoundBook& sounds);
  ~SdlSoundBackend() override;
  SdlSoundBackend(const SdlSoundBackend&) = delete;
  SdlSoundBackend& operator=(const SdlSoundBackend&) = delete;

  // An unknown name plays nothing, returns 0 and is reported once.
  float Play(std::string_view sound, float volume) override;

  // False when no real device could be opened (the silent fallback, or no mixer at all).
  bool audible() const { return audible_; }
  // The SDL audio driver in use ("pulseaudio", "dummy", ...), empty when none started.
  const std::string& driver() const { return driver_; }

 private:
  struct Sound {
    std::string name;
    Mix_Chunk* chunk;
    float seconds;
  };

  bool OpenDevice();
  void LoadSounds(const SoundBook& sounds);

  bool open_ = false;
  bool audible_ = false;
  std::string driver_;
  std::vector<Sound> sounds_;
  std::unordered_set<std::string> reportedUnknown_;
};

}  // namespace engine
