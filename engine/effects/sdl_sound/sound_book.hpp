#pragma once
// A game's sounds by name, each a synthesiser recipe, read from a JSON file
// (assets/sounds.json: {"shot": {"seconds": 0.35, "layers": [{"tone": ...}, {"noise": ...}]}}).
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/effects/sdl_sound/sound_synth.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

using SoundBook = std::vector<std::pair<std::string, SoundRecipe>>;

// Every field is checked; a bad one is a one-line SceneError naming the file, the sound, the
// layer and the field. `displayName` stands for the file in messages.
SoundBook ReadSoundBook(const Json& json, const std::string& displayName);
SoundBook LoadSoundBook(const std::filesystem::path& file, const std::string& displayName);

}  // namespace engine
