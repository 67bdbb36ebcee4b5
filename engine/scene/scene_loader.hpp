#pragma once
// Builds scenes and templates from JSON files into a World. A bad file is refused whole
// with one SceneError whose message names the file, object, component, field and what
// was expected.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

class SceneLoader final : public ObjectFactory {
 public:
  // `assetsRoot` holds scenes/ and templates/.
  SceneLoader(const Registry& registry, std::filesystem::path assetsRoot);

  // Builds the scene file into the world (which should hold no scene), then wakes it.
  void Load(World& world, const std::filesystem::path& file, int sceneIndex);
  // A live copy of template NAME at `position` with identity rotation; returns its root.
  Object& Instantiate(World& world, std::string_view templateName, Vec3 position) override;
  // A live copy of `original` and its children under `parent`, rebuilt from their scene
  // data with the original's current name, tag, active flag and local pose. References
  // inside the copied tree point at the copies.
  Object& Clone(World& world, const Object& original, Transform* parent) override;

  const std::filesystem::path& assetsRoot() const { return assetsRoot_; }
  const Registry& registry() const { return registry_; }

 private:
  struct Entry;
  const Json& Template(const std::string& name, const std::string& where);
  std::vector<Entry> Expand(Json objects, const std::string& file);
  std::vector<Object*> Build(World& world, std::vector<Entry>& entries);

  const Registry& registry_;
  std::filesystem::path assetsRoot_;
  std::map<std::string, std::shared_ptr<const Json>> templates_;
};

// Reads and parses a JSON file; errors name the file (and line and column). Every game file
// goes through here, so nesting is capped and every parse failure is a one-line SceneError.
Json ReadJsonFile(const std::filesystem::path& file, const std::string& displayName);
// The same for text already in memory; `displayName` stands for the file in messages.
Json ParseJsonText(std::string_view text, const std::string& displayName);

}  // namespace engine
