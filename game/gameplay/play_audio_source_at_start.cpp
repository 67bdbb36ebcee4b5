/*
 * Starts a sound from Start; Validate reports a missing SoundSource as a FieldError, while Start
 * itself just skips one that is not there.
 */
#include "game/gameplay/play_audio_source_at_start.hpp"

#include "engine/effects/sound_source.hpp"
#include "engine/scene/registry.hpp"

void PlayAudioSourceAtStart::Bind(engine::Registry& r) { r.Type<PlayAudioSourceAtStart>(); }

void PlayAudioSourceAtStart::Validate() const {
  if (!GetComponent<engine::SoundSource>()) throw engine::FieldError("SoundSource: the object has none");
}

void PlayAudioSourceAtStart::Start() {
  if (engine::SoundSource* source = GetComponent<engine::SoundSource>()) source->Play();
}
