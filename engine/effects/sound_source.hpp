#pragma once
#include <string>
#include <string_view>

#include "engine/core/component.hpp"

namespace engine {

class Registry;

// Plays named sounds through the world's SoundBackend (see InstallEffects). "sound" is
// the name Play() uses; isPlaying stays true for the length the backend reports.
class SoundSource final : public Component {
 public:
  static constexpr std::string_view kTypeName = "SoundSource";
  // When the backend cannot say how long a sound lasts.
  static constexpr float kDefaultLength = 0.5f;
  static void Bind(Registry& r);

  void Play() { Play(sound_); }
  // Plays `sound` instead of this source's own, leaving "sound" as it is.
  void Play(std::string_view sound);
  bool isPlaying() const;

  const std::string& sound() const { return sound_; }
  void SetSound(std::string sound) { sound_ = std::move(sound); }
  float volume() const { return volume_; }
  void SetVolume(float volume) { volume_ = volume; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

  void Validate() const override;
  void Awake() override;

 private:
  // scene fields
  std::string sound_;
  float volume_ = 1.f;
  bool playOnAwake_ = false;

  double playingUntil_ = -1.0;  // scene time
};

}  // namespace engine
