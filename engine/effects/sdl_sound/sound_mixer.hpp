#pragma once
// Mixes the sounds that are playing into the audio device's buffers: each play is a voice
// that reads its sound's samples once through, at its own volume, and frees itself at the end.
// The samples stay the caller's; they must outlive every play of them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

class SoundMixer {
 public:
  // How many sounds play at once; a play beyond them is dropped, as a crowded mixer drops it.
  static constexpr size_t kVoices = 16;

  // Starts `samples` (mono, in [-1, 1]) at `volume` in [0, 1]; false when every voice is busy.
  bool Start(std::span<const float> samples, float volume);
  // Writes the next frames: 16-bit stereo, the same mix on both sides, clipped; silence
  // where nothing plays.
  void Mix(std::span<int16_t> stereo);
  // How many voices are playing.
  size_t playing() const;

 private:
  struct Voice {
    std::span<const float> samples;
    size_t next = 0;
    float volume = 0.f;
    bool done() const { return next >= samples.size(); }
  };
  std::array<Voice, kVoices> voices_{};
};

}  // namespace engine
