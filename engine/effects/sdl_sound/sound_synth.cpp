/*
 * Renders a recipe into one mono buffer. Each layer is added to what the earlier ones wrote, as a
 * waveform times an envelope; then the whole is scaled down if its peak exceeds 0.9, and faded at
 * both ends. Noise and phase state start afresh for each layer, so the result depends on the
 * recipe alone.
 */
#include "engine/effects/sdl_sound/sound_synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace engine {
namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;
constexpr float kEdgeSeconds = 0.004f;

// A repeatable noise source: the same sound sounds the same on every run.
class Noise {
 public:
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.f - 1.f;
  }

 private:
  // Must not be zero: the shifts and xors in Next would then return zero forever.
  uint32_t state_ = 0x9E3779B9u;
};

float TimeOf(size_t i) { return static_cast<float>(i) / kSynthSampleRate; }

// 0 at both ends of a span, 1 inside it.
float Edge(float t, float seconds) { return std::clamp(std::min(t, seconds - t) / kEdgeSeconds, 0.f, 1.f); }

float Envelope(const SoundLayer& layer, float t, float seconds) {
  // Only the decay restarts: with repeat 0.1, t = 0.25 decays as if 0.05 s had passed, while the
  // edge fade, tremolo and swell keep following t.
  const float sinceStart = layer.repeat > 0.f ? std::fmod(t, layer.repeat) : t;
  float level = layer.level * std::exp(-layer.decay * sinceStart) * Edge(t, seconds);
  if (layer.tremoloDepth != 0.f) level *= 1.f + layer.tremoloDepth * std::sin(kTwoPi * layer.tremoloHz * t);
  if (layer.swell) level *= std::sin(std::numbers::pi_v<float> * t / seconds);
  return level;
}

void AddLayer(const SoundLayer& layer, std::vector<float>& samples) {
  const auto first = std::min(static_cast<size_t>(layer.start * kSynthSampleRate), samples.size());
  const size_t wanted = layer.seconds > 0.f ? static_cast<size_t>(layer.seconds * kSynthSampleRate) : samples.size();
  // A layer that starts past the end has `first` equal to the buffer size, so count is 0 and the
  // loop, with its division by `seconds`, never runs.
  const size_t count = std::min(wanted, samples.size() - first);
  const float seconds = TimeOf(count);
  Noise noise;
  float rumble = 0.f;
  float phase = 0.f;
  for (size_t n = 0; n < count; ++n) {
    const float t = TimeOf(n);
    float wave = 0.f;
    if (layer.kind == SoundLayer::Kind::Tone) {
      const float hz = layer.fromHz + (layer.toHz - layer.fromHz) * (t / seconds);
      // The phase is accumulated step by step so that the wave stays continuous while the pitch
      // slides.
      phase += kTwoPi * hz / kSynthSampleRate;
      wave = std::sin(phase) + 0.3f * std::sin(2.f * phase);
    } else {
      // A one-pole low-pass filter: each sample keeps `smoothing` of the previous output and takes
      // the rest from new noise.
      rumble = rumble * layer.smoothing + noise.Next() * (1.f - layer.smoothing);
      wave = rumble;
    }
    samples[first + n] += Envelope(layer, t, seconds) * wave;
  }
}

}  // namespace

std::vector<float> Synthesise(const SoundRecipe& recipe) {
  std::vector<float> samples(static_cast<size_t>(recipe.seconds * kSynthSampleRate), 0.f);
  for (const SoundLayer& layer : recipe.layers) AddLayer(layer, samples);
  float peak = 0.f;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  // Loud recipes are scaled down rather than clipped when mixed.
  const float gain = peak > 0.9f ? 0.9f / peak : 1.f;
  // Measured to the last sample, so that the first and the last are exactly silent.
  const float seconds = samples.empty() ? 0.f : TimeOf(samples.size() - 1);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] *= gain * Edge(TimeOf(i), seconds);
  return samples;
}

}  // namespace engine
