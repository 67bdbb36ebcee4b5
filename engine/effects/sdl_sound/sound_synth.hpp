#pragma once
// Sounds made from oscillators and noise at start-up, so a game ships recipes, not audio files.
// A recipe is a few layers mixed over its length; the game names its recipes in its assets.
#include <vector>

namespace engine {

inline constexpr int kSynthSampleRate = 44100;

// One voice of a sound. Every layer fades in and out over a few milliseconds, so none clicks.
struct SoundLayer {
  enum class Kind { Tone, Noise };
  Kind kind = Kind::Tone;
  float start = 0.f;    // seconds into the sound
  float seconds = 0.f;  // how long it sounds; 0: to the sound's end
  float level = 0.5f;
  float decay = 0.f;   // per second: the level falls as exp(-decay * t)
  float repeat = 0.f;  // seconds: the decay starts again this often (rattles, clacks); 0: never
  float tremoloHz = 0.f;
  float tremoloDepth = 0.f;  // the level swings by this share of itself at tremoloHz
  bool swell = false;        // rises and falls once over the layer instead of starting at full level
  // Tones: the pitch slides from fromHz to toHz, with a little of its octave for body.
  float fromHz = 440.f;
  float toHz = 440.f;
  // Noise: near 1 keeps only the rumble, near 0 the hiss.
  float smoothing = 0.5f;
};

struct SoundRecipe {
  float seconds = 0.5f;
  std::vector<SoundLayer> layers;
};

// Mono samples in [-0.9, 0.9] at kSynthSampleRate, silent at both ends; the same recipe always
// gives the same samples.
std::vector<float> Synthesise(const SoundRecipe& recipe);

}  // namespace engine
