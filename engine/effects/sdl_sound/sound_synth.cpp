#include "engine/effects/sdl_sound/sound_synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace engine {
namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;
// Every sound fades in and out over this long, so none starts or stops with a click.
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
  uint32_t state_ = 0x9E3779B9u;
};

// Noise through a one-pole low-pass: `smoothing` near 1 keeps only the rumble.
class Rumble {
 public:
  explicit Rumble(float smoothing) : smoothing_(smoothing) {}
  float Next() {
    value_ = value_ * smoothing_ + noise_.Next() * (1.f - smoothing_);
    return value_;
  }

 private:
  Noise noise_;
  float smoothing_;
  float value_ = 0.f;
};

class Builder {
 public:
  explicit Builder(float seconds) : samples_(static_cast<size_t>(seconds * kSynthSampleRate), 0.f) {}

  size_t size() const { return samples_.size(); }
  static float TimeOf(size_t i) { return static_cast<float>(i) / kSynthSampleRate; }
  void Add(size_t i, float value) { samples_[i] += value; }

  // A tone from `start` for `seconds`, its frequency sliding from `fromHz` to `toHz`,
  // with a little of its octave for body, decaying at `decay` per second.
  void Tone(float start, float seconds, float fromHz, float toHz, float level, float decay = 0.f) {
    const auto first = static_cast<size_t>(start * kSynthSampleRate);
    const auto count = std::min(static_cast<size_t>(seconds * kSynthSampleRate), size() - std::min(first, size()));
    float phase = 0.f;
    for (size_t n = 0; n < count; ++n) {
      const float t = TimeOf(n);
      const float hz = fromHz + (toHz - fromHz) * (t / seconds);
      phase += kTwoPi * hz / kSynthSampleRate;
      const float envelope = level * std::exp(-decay * t) * Edge(t, seconds);
      Add(first + n, envelope * (std::sin(phase) + 0.3f * std::sin(2.f * phase)));
    }
  }

  std::vector<float> Finish() {
    float peak = 0.f;
    for (float s : samples_) peak = std::max(peak, std::abs(s));
    const float gain = peak > 0.9f ? 0.9f / peak : 1.f;
    // Measured to the last sample, so that the first and the last are exactly silent.
    const float seconds = TimeOf(size() - 1);
    for (size_t i = 0; i < size(); ++i) samples_[i] *= gain * Edge(TimeOf(i), seconds);
    return std::move(samples_);
  }

  // 0 at both ends of a span, 1 inside it.
  static float Edge(float t, float seconds) { return std::clamp(std::min(t, seconds - t) / kEdgeSeconds, 0.f, 1.f); }

 private:
  std::vector<float> samples_;
};

std::vector<float> Shot() {
  Builder b(0.35f);
  Rumble crack(0.3f);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = Builder::TimeOf(i);
    b.Add(i, crack.Next() * 1.6f * std::exp(-t * 22.f));
  }
  b.Tone(0.f, 0.3f, 140.f, 50.f, 0.7f, 14.f);
  return b.Finish();
}

std::vector<float> Capture() {
  Builder b(0.6f);
  b.Tone(0.f, 0.6f, 300.f, 1200.f, 0.5f, 2.f);
  b.Tone(0.05f, 0.55f, 450.f, 1800.f, 0.25f, 3.f);
  return b.Finish();
}

std::vector<float> Win() {
  Builder b(1.f);
  const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};  // C E G C, rising
  for (int i = 0; i < 4; ++i) b.Tone(0.12f * i, i == 3 ? 0.52f : 0.14f, notes[i], notes[i], 0.45f, 3.f);
  return b.Finish();
}

std::vector<float> Lose() {
  Builder b(1.1f);
  const float notes[] = {392.f, 329.63f, 261.63f};  // G E C, falling
  for (int i = 0; i < 3; ++i) b.Tone(0.2f * i, 0.22f, notes[i], notes[i], 0.45f, 2.f);
  b.Tone(0.6f, 0.5f, 261.63f, 180.f, 0.45f, 3.f);
  return b.Finish();
}

std::vector<float> Click() {
  Builder b(0.04f);
  b.Tone(0.f, 0.04f, 2000.f, 1500.f, 0.6f, 120.f);
  return b.Finish();
}

std::vector<float> Step() {
  Builder b(0.14f);
  Rumble scuff(0.85f);
  for (size_t i = 0; i < b.size(); ++i) b.Add(i, scuff.Next() * 3.f * std::exp(-Builder::TimeOf(i) * 35.f));
  b.Tone(0.f, 0.12f, 90.f, 60.f, 0.5f, 30.f);
  return b.Finish();
}

std::vector<float> Train() {
  Builder b(2.5f);
  Rumble engine(0.97f);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = Builder::TimeOf(i);
    // The wheels clack over rail joints every 0.35 s.
    const float sinceJoint = std::fmod(t, 0.35f);
    b.Add(i, engine.Next() * 6.f + engine.Next() * 10.f * std::exp(-sinceJoint * 40.f));
  }
  b.Tone(0.f, 0.8f, 330.f, 330.f, 0.25f);
  b.Tone(0.f, 0.8f, 415.3f, 415.3f, 0.2f);
  return b.Finish();
}

std::vector<float> Fan() {
  Builder b(2.f);
  Rumble air(0.8f);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = Builder::TimeOf(i);
    b.Add(i, air.Next() * (0.8f + 0.4f * std::sin(kTwoPi * 6.f * t)));
  }
  b.Tone(0.f, 2.f, 110.f, 110.f, 0.1f);
  return b.Finish();
}

std::vector<float> Coin() {
  Builder b(0.35f);
  b.Tone(0.f, 0.08f, 987.77f, 987.77f, 0.4f, 5.f);
  b.Tone(0.08f, 0.27f, 1318.5f, 1318.5f, 0.4f, 8.f);
  return b.Finish();
}

std::vector<float> Hit() {
  Builder b(0.2f);
  Rumble slap(0.5f);
  for (size_t i = 0; i < b.size(); ++i) b.Add(i, slap.Next() * 2.f * std::exp(-Builder::TimeOf(i) * 30.f));
  b.Tone(0.f, 0.15f, 200.f, 80.f, 0.5f, 20.f);
  return b.Finish();
}

std::vector<float> Siren() {
  Builder b(2.f);
  for (int i = 0; i < 4; ++i) b.Tone(0.5f * i, 0.25f, 600.f, 900.f, 0.4f);
  for (int i = 0; i < 4; ++i) b.Tone(0.5f * i + 0.25f, 0.25f, 900.f, 600.f, 0.4f);
  return b.Finish();
}

std::vector<float> Whoosh() {
  Builder b(0.5f);
  Rumble air(0.6f);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = Builder::TimeOf(i);
    b.Add(i, air.Next() * 1.5f * std::sin(std::numbers::pi_v<float> * t / 0.5f));
  }
  return b.Finish();
}

struct Recipe {
  std::string_view name;
  std::vector<float> (*make)();
};

constexpr Recipe kRecipes[] = {{"shot", Shot},   {"capture", Capture}, {"win", Win},     {"lose", Lose},
                               {"click", Click}, {"step", Step},       {"train", Train}, {"fan", Fan},
                               {"coin", Coin},   {"hit", Hit},         {"siren", Siren}, {"whoosh", Whoosh}};

constexpr auto kNames = [] {
  std::array<std::string_view, std::size(kRecipes)> names{};
  for (size_t i = 0; i < names.size(); ++i) names[i] = kRecipes[i].name;
  return names;
}();

}  // namespace

std::span<const std::string_view> SynthSoundNames() { return kNames; }

std::vector<float> SynthesiseSound(std::string_view name) {
  for (const Recipe& recipe : kRecipes) {
    if (recipe.name == name) return recipe.make();
  }
  return {};
}

}  // namespace engine
