#pragma once
// The game's sounds, made from oscillators and noise at start-up, so the game ships no audio files.
#include <span>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr int kSynthSampleRate = 44100;

// Every name SynthesiseSound knows, in a fixed order.
std::span<const std::string_view> SynthSoundNames();

// Mono samples in [-1, 1] at kSynthSampleRate; empty for a name it does not know.
// The same name always gives the same samples.
std::vector<float> SynthesiseSound(std::string_view name);

}  // namespace engine
