/*
 * Turns material names into shared Material objects, reading each JSON file on the first request.
 * Get answers from the map and calls Load on a miss; Load checks the file strictly and asks the
 * texture library for the texture. Every caller of Get with the same name receives the same object
 * until the map is cleared.
 */
#include "engine/render/material_library.hpp"

#include "engine/core/quote.hpp"
#include "engine/render/asset_path.hpp"
#include "engine/scene/scene_loader.hpp"

namespace engine {

namespace {

Vec4 ReadColor(const Json& v, const std::string& where) {
  if (!v.is_array() || (v.size() != 3 && v.size() != 4))
    throw SceneError(where + "color: expected [r, g, b] or [r, g, b, a], got " + Describe(v));
  // Alpha starts at 1, so [1, 0.5, 0] becomes (1, 0.5, 0, 1).
  Vec4 c{1.f};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) throw SceneError(where + "color: expected numbers, got " + v.dump());
    c[static_cast<int>(i)] = v[i].get<float>();
  }
  return c;
}

}  // namespace

std::shared_ptr<Material> MaterialLibrary::Get(std::string_view name) {
  auto it = loaded_.find(name);
  if (it != loaded_.end()) return it->second;
  // If Load throws, nothing is stored, and the next request for the name tries the file again.
  auto material = std::make_shared<Material>(Load(std::string(name)));
  loaded_.emplace(std::string(name), material);
  return material;
}

Material MaterialLibrary::Load(const std::string& name) const {
  // The built-in name is settled before any file access, so a Default.json would not be read.
  if (name == kDefault) return Material{name};
  if (name.empty()) throw SceneError("material: expected a material name, got \"\"");
  std::filesystem::path relative = std::filesystem::path("materials") / (name + ".json");
  std::string display = AssetDisplayName(assetsRoot_, relative);
  std::filesystem::path file = assetsRoot_ / relative;
  if (!std::filesystem::exists(file)) throw SceneError(display + ": no such material file");
  Json j = ReadJsonFile(file, display);
  if (!j.is_object())
    throw SceneError(display + ": expected {\"color\": [...], \"texture\": \"...\"}, got " + Describe(j));
  std::string where = display + ": ";
  Material m{name};
  for (auto& [key, value] : j.items()) {
    if (key == "color") {
      m.color = ReadColor(value, where);
    } else if (key == "texture") {
      if (!value.is_string()) throw SceneError(where + "texture: expected a texture name, got " + Describe(value));
      // The texture's error is rethrown with the material file in front, so the message shows
      // which material asked for it.
      try {
        m.mainTexture = textures_.Get(value.get<std::string>());
      } catch (const SceneError& e) {
        throw SceneError(where + "texture: " + e.what());
      }
    } else {
      // Unknown keys are errors, so a misspelt "colour" is reported instead of silently leaving
      // the material white.
      throw SceneError(where + "unknown field " + Quote(key));
    }
  }
  return m;
}

}  // namespace engine
