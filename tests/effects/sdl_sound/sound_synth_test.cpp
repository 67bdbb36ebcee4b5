/*
 * Synthesises sound recipes and checks the samples, then feeds faulty JSON to the sound book
 * reader. The game's own book is loaded from the source tree, so an edit to its sounds is held to
 * the same limits on length, loudness and clicks. A hand-built recipe covers layer timing, and the
 * error cases compare the whole message, which names the sound, the layer and the field where
 * there is one.
 */
#include "engine/effects/sdl_sound/sound_synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/effects/sdl_sound/sound_book.hpp"

namespace engine {
namespace {

// HAUNT_SOURCE_DIR is a macro the build has to supply, naming the directory that holds assets.
SoundBook GameSounds() {
  return LoadSoundBook(std::filesystem::path(HAUNT_SOURCE_DIR) / "assets/sounds.json", "assets/sounds.json");
}

const SoundRecipe* Find(const SoundBook& book, std::string_view name) {
  for (const auto& [n, recipe] : book)
    if (n == name) return &recipe;
  // Null for an unknown name, which the name check below turns into a failure.
  return nullptr;
}

TEST(SoundSynth, EveryGameSoundIsShortLoudEnoughAndFreeOfClicks) {
  const SoundBook book = GameSounds();
  // The names scenes and game code play.
  for (const char* name :
       {"shot", "capture", "win", "lose", "click", "step", "train", "fan", "coin", "hit", "siren", "whoosh"})
    EXPECT_NE(Find(book, name), nullptr) << name;
  for (const auto& [name, recipe] : book) {
    const std::vector<float> samples = Synthesise(recipe);
    const float seconds = static_cast<float>(samples.size()) / kSynthSampleRate;
    EXPECT_GT(seconds, 0.02f) << name;
    EXPECT_LT(seconds, 3.f) << name;
    float peak = 0.f;
    for (float s : samples) {
      // Asserted before the peak is taken, as std::max would pass over a NaN here and hide it.
      ASSERT_TRUE(std::isfinite(s)) << name;
      peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 0.2f) << name;
    EXPECT_LE(peak, 0.9f + 1e-4f) << name << " would clip when mixed";
    // A sound that starts or ends away from zero makes the speaker jump, which is heard as a
    // click.
    EXPECT_NEAR(samples.front(), 0.f, 1e-3f) << name << " starts with a click";
    EXPECT_NEAR(samples.back(), 0.f, 1e-3f) << name << " ends with a click";
  }
}

TEST(SoundSynth, RecipesRepeatExactlyAndLayersStayInTheirSpan) {
  const SoundBook book = GameSounds();
  // Two separate runs must agree sample for sample, so nothing in the synthesis may depend on a
  // clock or on state kept between calls.
  EXPECT_EQ(Synthesise(*Find(book, "shot")), Synthesise(*Find(book, "shot")));
  EXPECT_NE(Synthesise(*Find(book, "shot")), Synthesise(*Find(book, "step")));

  // The layer would run from 0.5 s to 2.5 s, but the sound is 1 s long, so it is heard only in the
  // second half.
  SoundRecipe late{1.f, {SoundLayer{.start = 0.5f, .seconds = 2.f, .fromHz = 300.f, .toHz = 300.f}}};
  const std::vector<float> samples = Synthesise(late);
  ASSERT_EQ(samples.size(), static_cast<size_t>(kSynthSampleRate));
  EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + kSynthSampleRate / 2, [](float s) { return s == 0.f; }))
      << "silent before its start";
  EXPECT_GT(*std::max_element(samples.begin() + kSynthSampleRate / 2, samples.end()), 0.2f)
      << "sounds from its start, cut at the sound's end";
}

TEST(SoundBook, BadEntriesNameTheSoundTheLayerAndTheField) {
  struct Case {
    const char* json;
    const char* message;
  };
  for (const Case& c : {
           Case{R"([1])", "s.json: expected an object of sounds by name, got an array"},
           Case{R"({"shot": 3})", R"(s.json: "shot": expected an object, got 3)"},
           Case{R"({"shot": {"layers": [{"tone": {}}]}})", R"(s.json: "shot".seconds: missing)"},
           Case{R"({"shot": {"seconds": 1e9, "layers": [{"tone": {}}]}})",
                R"(s.json: "shot".seconds: expected a number from 0.01 to 60, got 1000000000.0)"},
           Case{R"({"shot": {"seconds": 1}})",
                R"(s.json: "shot".layers: expected a list of tone and noise layers, got nothing)"},
           Case{R"({"shot": {"seconds": 1, "layers": [{"buzz": {}}]}})",
                R"(s.json: "shot".layers[0]: expected {"tone": {...}} or {"noise": {...}}, got an object)"},
           Case{R"({"shot": {"seconds": 1, "layers": [{"tone": {"fromHz": "high"}}]}})",
                R"(s.json: "shot".layers[0].tone.fromHz: expected a number, got "high")"},
           Case{R"({"shot": {"seconds": 1, "layers": [{"noise": {"level": -1}}]}})",
                R"(s.json: "shot".layers[0].noise.level: expected a number from 0 to 100, got -1)"},
           Case{R"({"shot": {"seconds": 1, "layers": [{"noise": {"fromHz": 300}}]}})",
                R"(s.json: "shot".layers[0].noise: unknown field "fromHz")"},
           Case{R"({"shot": {"seconds": 1, "layers": [{"tone": {"swell": 1}}]}})",
                R"(s.json: "shot".layers[0].tone.swell: expected true or false, got 1)"},
       }) {
    try {
      // The text of each case is valid JSON, so what is thrown comes from the reader's own checks
      // on structure, types and ranges.
      ReadSoundBook(Json::parse(c.json), "s.json");
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const SceneError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace engine
