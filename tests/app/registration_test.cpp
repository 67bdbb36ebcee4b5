// Registration nobody can forget: every component type the shipped data and the fixtures
// name, and every class that declares a scene type name, is in the one registry the game uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "engine/scene/registry.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/register_all.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kSource = HAUNT_SOURCE_DIR;

// Component types in `json`: each entry of a "components" list, and each "@id:Type" reference.
void CollectTypeNames(const Json& json, bool inComponents, std::set<std::string>& names) {
  if (json.is_string()) {
    static const std::regex kTypedRef("@[^:]+:(.+)");
    std::smatch match;
    const std::string& text = json.get_ref<const std::string&>();
    if (std::regex_match(text, match, kTypedRef)) names.insert(match[1]);
    return;
  }
  if (inComponents && json.is_object() && json.contains("type") && json["type"].is_string())
    names.insert(json["type"].get<std::string>());
  if (json.is_object())
    for (const auto& [key, value] : json.items()) CollectTypeNames(value, key == "components", names);
  else if (json.is_array())
    for (const Json& item : json) CollectTypeNames(item, inComponents, names);
}

// Every JSON file the game ships and every test fixture, but the deliberately bad ones.
std::vector<fs::path> DataFiles() {
  std::vector<fs::path> files;
  auto addJsonUnder = [&](const fs::path& folder) {
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory() && it->path().filename() == "bad")
        it.disable_recursion_pending();
      else if (it->path().extension() == ".json")
        files.push_back(it->path());
    }
  };
  addJsonUnder(kSource / "assets");
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "tests"))
    if (entry.is_directory() && entry.path().filename() == "fixtures") addJsonUnder(entry.path());
  return files;
}

// The names classes in engine/ and game/ declare as `kTypeName = "..."`, outside comments.
std::set<std::string> DeclaredTypeNames() {
  static const std::regex kDeclaration(R"re(^\s*static constexpr std::string_view kTypeName = "([^"]+)";)re");
  std::set<std::string> names;
  for (const char* layer : {"engine", "game"})
    for (const auto& entry : fs::recursive_directory_iterator(kSource / layer)) {
      if (entry.path().extension() != ".hpp") continue;
      std::ifstream in(entry.path());
      std::smatch match;
      for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, match, kDeclaration)) names.insert(match[1]);
    }
  return names;
}

class RegistrationTest : public ::testing::Test {
 protected:
  RegistrationTest() { game::RegisterAllTypes(registry); }
  engine::Registry registry;
};

TEST_F(RegistrationTest, EveryTypeTheDataNamesIsRegistered) {
  const std::vector<fs::path> files = DataFiles();
  ASSERT_GT(files.size(), 5u) << "the data files were not found under " << kSource;
  size_t named = 0;
  for (const fs::path& file : files) {
    std::set<std::string> names;
    CollectTypeNames(engine::ReadJsonFile(file, file.string()), false, names);
    named += names.size();
    for (const std::string& name : names) EXPECT_NE(registry.Find(name), nullptr) << file << ": " << name;
  }
  EXPECT_GT(named, 20u) << "the walk found too few type names to be reading the files";
}

TEST_F(RegistrationTest, EveryClassWithATypeNameIsRegistered) {
  const std::set<std::string> declared = DeclaredTypeNames();
  ASSERT_TRUE(declared.contains("Gameplay.LevelScripts.LoadNextLevel")) << "the declaration pattern no longer matches";
  for (const std::string& name : declared) {
    // Every object is born with its transform; scene files never list it as a component.
    if (name == "Transform") continue;
    EXPECT_NE(registry.Find(name), nullptr) << name << " is declared but not registered";
  }
}

}  // namespace
}  // namespace apptest
