#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Where SoundSources' plays go: the window's mixer, or the silent backend for headless
// runs and tests.
class SoundBackend {
 public:
  virtual ~SoundBackend() = default;
  // Starts `sound` (a name: "shot", "capture", ...) once at `volume` in [0, 1]; returns how
  // long it plays in seconds, or 0 when the backend cannot tell.
  virtual float Play(std::string_view sound, float volume) = 0;
};

// Plays nothing and remembers every play, in order.
class SilentSoundBackend final : public SoundBackend {
 public:
  struct PlayRecord {
    std::string sound;
    float volume = 1.f;
  };
  // What every sound "lasts", so that SoundSource::isPlaying behaves as with real sounds.
  static constexpr float kLength = 0.5f;

  float Play(std::string_view sound, float volume) override {
    plays_.push_back({std::string(sound), volume});
    return kLength;
  }
  const std::vector<PlayRecord>& plays() const { return plays_; }
  void Clear() { plays_.clear(); }

 private:
  std::vector<PlayRecord> plays_;
};

}  // namespace engine
