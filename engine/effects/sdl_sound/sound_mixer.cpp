/*
 * Keeps a fixed set of voices, each a cursor over samples it does not own. Start claims a voice
 * whose cursor has reached the end, and Mix moves each active cursor on by one sample per stereo
 * frame. Neither locks, so callers on different threads must serialise them.
 */
#include "engine/effects/sdl_sound/sound_mixer.hpp"

#include <algorithm>

namespace engine {

bool SoundMixer::Start(std::span<const float> samples, float volume) {
  if (samples.empty()) return true;
  const auto free = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.done(); });
  if (free == voices_.end()) return false;
  *free = {samples, 0, std::clamp(volume, 0.f, 1.f)};
  return true;
}

void SoundMixer::Mix(std::span<int16_t> stereo) {
  for (size_t frame = 0; frame + 1 < stereo.size(); frame += 2) {
    float sum = 0.f;
    for (Voice& voice : voices_)
      if (!voice.done()) sum += voice.samples[voice.next++] * voice.volume;
    // Clamped before scaling: two voices at 0.9 sum to 1.8, which becomes 1 and then 32767 instead
    // of overflowing int16_t.
    const auto value = static_cast<int16_t>(std::clamp(sum, -1.f, 1.f) * 32767.f);
    stereo[frame] = stereo[frame + 1] = value;
  }
}

size_t SoundMixer::playing() const {
  return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done(); }));
}

}  // namespace engine
