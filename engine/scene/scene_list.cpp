/*
 * Builds the list of scenes from a list file and lets a world reach them by index. Load also reads
 * each scene file once, just to learn its name, and the order in the list fixes the indexes. After
 * Attach, the world's load requests come back through at() and go on to the loader.
 */
#include "engine/scene/scene_list.hpp"

#include <stdexcept>

#include "engine/core/world.hpp"
#include "engine/scene/scene_loader.hpp"

namespace engine {

namespace fs = std::filesystem;

SceneList SceneList::Load(const fs::path& listFile) {
  std::string display = "assets/scenes/" + listFile.filename().string();
  Json list = ReadJsonFile(listFile, display);
  if (!list.is_object() || !list.contains("scenes") || !list["scenes"].is_array())
    throw SceneError(display + ": expected {\"scenes\": [\"boot.json\", ...]}");
  SceneList out;
  for (const Json& entry : list["scenes"]) {
    if (!entry.is_string()) throw SceneError(display + ": scenes: expected file names, got " + Describe(entry));
    // Entries are relative to the list's own folder. Without a "name" in its file, boot.json is
    // listed as boot.
    fs::path file = listFile.parent_path() / entry.get<std::string>();
    std::string name = file.stem().string();
    // The name a scene reports before it is loaded is the one its file gives.
    Json scene = ReadJsonFile(file, "assets/scenes/" + entry.get<std::string>());
    if (scene.is_object() && scene.contains("name") && scene["name"].is_string())
      name = scene["name"].get<std::string>();
    out.scenes_.push_back({name, file});
  }
  if (out.scenes_.empty()) throw SceneError(display + ": scenes: the list is empty");
  return out;
}

const SceneList::Scene& SceneList::at(int index) const {
  // With three scenes, 0 to 2 are valid.
  if (index < 0 || index >= count())
    throw std::out_of_range("no scene at index " + std::to_string(index) + " (the list has " + std::to_string(count()) +
                            ")");
  return scenes_[index];
}

// The first entry that matches either way wins; -1 means none does.
int SceneList::Find(const std::string& nameOrStem) const {
  for (int i = 0; i < count(); ++i)
    if (scenes_[i].name == nameOrStem || scenes_[i].file.stem() == nameOrStem) return i;
  return -1;
}

// The callbacks keep `this` and the loader by address, so both must stay in place for as long as
// the world may use them.
void SceneList::Attach(World& world, SceneLoader& loader) const {
  // An index out of range gives an empty name here, while loading one throws from at().
  world.SetSceneListInfo(
      {[this] { return count(); }, [this](int i) { return i >= 0 && i < count() ? scenes_[i].name : std::string(); }});
  world.SetObjectFactory(&loader);
  world.SetSceneLoader([this, &loader](World& w, int index) { loader.Load(w, at(index).file, index); });
}

}  // namespace engine
