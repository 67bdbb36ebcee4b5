/*
 * Starts named sounds through the effects system's backend and works out, in world time, when the
 * latest one should be over. The backend never reports back: isPlaying just compares the clock
 * with the end time that Play stored.
 */
#include "engine/effects/sound_source.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/effects_system.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

void SoundSource::Bind(Registry& r) {
  r.Type<SoundSource>()
      .Required("sound", &SoundSource::sound_)
      .Field("volume", &SoundSource::volume_)
      .Field("playOnAwake", &SoundSource::playOnAwake_)
      .Method("Play", static_cast<void (SoundSource::*)()>(&SoundSource::Play))
      .Method("PlaySound", static_cast<void (SoundSource::*)(std::string_view)>(&SoundSource::Play));
}

void SoundSource::Validate() const {
  if (sound_.empty()) throw FieldError("sound: expected a sound name");
  // Negated so that a NaN volume is refused too.
  if (!(volume_ >= 0.f && volume_ <= 1.f)) throw FieldError("volume: must be from 0 to 1");
}

void SoundSource::Awake() {
  if (!world().FindSystem<EffectsSystem>())
    world().log().Error("SoundSource on \"" + object().id() +
                        "\": no effects system is installed; its sounds are not heard");
  if (playOnAwake_) Play();
}

void SoundSource::Play(std::string_view sound) {
  if (sound.empty()) return;
  float length = 0.f;
  if (auto* system = world().FindSystem<EffectsSystem>()) length = system->sound().Play(sound, volume_);
  // A length of 0, from the backend or because no effects system exists, falls back to the
  // default: a play at time 2 then counts as playing until 2.5. A later play overwrites the end
  // time, even with an earlier one.
  playingUntil_ = world().time().time + (length > 0.f ? length : kDefaultLength);
  if (object().Traced()) world().trace().Emit("sound", object().id(), {{"value", sound}});
}

bool SoundSource::isPlaying() const { return world().time().time < playingUntil_; }

}  // namespace engine
