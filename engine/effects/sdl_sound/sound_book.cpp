/*
 * Turns a JSON object of sounds into synthesiser recipes, stopping at the first bad field with a
 * SceneError. Loading parses the file, then walks down from book to recipe to layer, and each
 * level extends a location string that its own messages start with. Recipes and layers wrap their
 * JSON object in an Entry, which refuses unknown keys, wrong types and numbers out of range before
 * a value is stored.
 */
#include "engine/effects/sdl_sound/sound_book.hpp"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "engine/core/quote.hpp"
#include "engine/scene/scene_loader.hpp"

namespace engine {
namespace {

// Longer than any sound effect: a typo, and a huge allocation at start-up.
constexpr float kMaxSeconds = 60.f;
constexpr float kMaxHz = 20000.f;

class Entry {
 public:
  Entry(const Json& json, std::string where) : json_(json), where_(std::move(where)) {}

  [[noreturn]] void Fail(std::string_view field, const std::string& what) const {
    throw SceneError(where_ + "." + std::string(field) + ": " + what);
  }
  void ExpectFields(std::initializer_list<std::string_view> allowed) const {
    for (const auto& [key, value] : json_.items())
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
        throw SceneError(where_ + ": unknown field " + Quote(key));
  }
  // An absent key gives `fallback` without a range check, so a caller may pass one outside the
  // limits. A key that is present but null is not absent: it fails as not being a number.
  float Number(const char* key, float fallback, float low, float high) const {
    if (!json_.contains(key)) return fallback;
    const Json& v = json_[key];
    if (!v.is_number()) Fail(key, "expected a number, got " + Describe(v));
    const double value = v.get<double>();
    // Negated so that a NaN would fail as well. The comparison is made in double against widened
    // float limits: 0.999f widens to slightly more than 0.999, so a written 0.999 still passes as
    // the upper limit.
    if (!(value >= low && value <= high))
      Fail(key, "expected a number from " + Format(low) + " to " + Format(high) + ", got " + Describe(v));
    return static_cast<float>(value);
  }
  bool Bool(const char* key) const {
    if (!json_.contains(key)) return false;
    if (!json_[key].is_boolean()) Fail(key, "expected true or false, got " + Describe(json_[key]));
    return json_[key].get<bool>();
  }

 private:
  static std::string Format(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }

  // Held by reference, so the JSON object must outlive the Entry.
  const Json& json_;
  std::string where_;
};

SoundLayer ReadLayer(const Json& json, const std::string& where) {
  // Exactly one key is allowed, so an object with both "tone" and "noise" is refused rather than
  // one of them being ignored.
  if (!json.is_object() || json.size() != 1 || !(json.contains("tone") || json.contains("noise")))
    throw SceneError(where + ": expected {\"tone\": {...}} or {\"noise\": {...}}, got " + Describe(json));
  SoundLayer layer;
  layer.kind = json.contains("tone") ? SoundLayer::Kind::Tone : SoundLayer::Kind::Noise;
  const char* kindName = layer.kind == SoundLayer::Kind::Tone ? "tone" : "noise";
  const Json& body = json[kindName];
  // The location grows to something like `.layers[1].tone`, to which Fail adds the field name.
  const std::string at = where + "." + kindName;
  if (!body.is_object()) throw SceneError(at + ": expected an object, got " + Describe(body));
  const Entry e(body, at);
  if (layer.kind == SoundLayer::Kind::Tone) {
    e.ExpectFields(
        {"start", "seconds", "level", "decay", "repeat", "tremoloHz", "tremoloDepth", "swell", "fromHz", "toHz"});
    layer.fromHz = e.Number("fromHz", layer.fromHz, 1.f, kMaxHz);
    // Must follow the read of fromHz, which is its fallback: {"fromHz": 200} alone gives a steady
    // 200 Hz, not a slide to the default 440.
    layer.toHz = e.Number("toHz", layer.fromHz, 1.f, kMaxHz);
  } else {
    e.ExpectFields({"start", "seconds", "level", "decay", "repeat", "tremoloHz", "tremoloDepth", "swell", "smoothing"});
    // The limit stays below 1 because new noise enters the filter with the share 1 - smoothing; at
    // 1 the layer would be silent.
    layer.smoothing = e.Number("smoothing", layer.smoothing, 0.f, 0.999f);
  }
  layer.start = e.Number("start", 0.f, 0.f, kMaxSeconds);
  layer.seconds = e.Number("seconds", 0.f, 0.f, kMaxSeconds);
  layer.level = e.Number("level", layer.level, 0.f, 100.f);
  layer.decay = e.Number("decay", 0.f, 0.f, 1000.f);
  layer.repeat = e.Number("repeat", 0.f, 0.f, kMaxSeconds);
  layer.tremoloHz = e.Number("tremoloHz", 0.f, 0.f, kMaxHz);
  layer.tremoloDepth = e.Number("tremoloDepth", 0.f, 0.f, 1.f);
  layer.swell = e.Bool("swell");
  return layer;
}

SoundRecipe ReadRecipe(const Json& json, const std::string& where) {
  if (!json.is_object()) throw SceneError(where + ": expected an object, got " + Describe(json));
  const Entry e(json, where);
  e.ExpectFields({"seconds", "layers"});
  SoundRecipe recipe;
  // Checked separately because Number would quietly return its fallback of 0, which is below the
  // permitted minimum and would give a sound with no samples.
  if (!json.contains("seconds")) e.Fail("seconds", "missing");
  recipe.seconds = e.Number("seconds", 0.f, 0.01f, kMaxSeconds);
  if (!json.contains("layers") || !json["layers"].is_array() || json["layers"].empty())
    e.Fail("layers", "expected a list of tone and noise layers, got " +
                         (json.contains("layers") ? Describe(json["layers"]) : std::string("nothing")));
  const Json& layers = json["layers"];
  for (size_t i = 0; i < layers.size(); ++i)
    recipe.layers.push_back(ReadLayer(layers[i], where + ".layers[" + std::to_string(i) + "]"));
  return recipe;
}

}  // namespace

SoundBook ReadSoundBook(const Json& json, const std::string& displayName) {
  if (!json.is_object())
    throw SceneError(displayName + ": expected an object of sounds by name, got " + Describe(json));
  SoundBook book;
  for (const auto& [name, recipe] : json.items()) {
    if (name.empty()) throw SceneError(displayName + ": a sound needs a name");
    book.emplace_back(name, ReadRecipe(recipe, displayName + ": " + Quote(name)));
  }
  return book;
}

SoundBook LoadSoundBook(const std::filesystem::path& file, const std::string& displayName) {
  return ReadSoundBook(ReadJsonFile(file, displayName), displayName);
}

}  // namespace engine
