#pragma once
// The ordered scene list (assets/scenes/scenes.json): 0 boot, 1 intro, 2... levels.
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class World;
class SceneLoader;

class SceneList {
 public:
  struct Scene {
    std::string name;  // the name the scene file gives
    std::filesystem::path file;
  };

  // Reads scenes.json: {"scenes": ["boot.json", ...]} (files relative to its folder).
  static SceneList Load(const std::filesystem::path& listFile);

  int count() const { return static_cast<int>(scenes_.size()); }
  const Scene& at(int index) const;  // throws std::out_of_range naming the index
  // The index of a scene by name or file stem; -1 when unknown.
  int Find(const std::string& nameOrStem) const;

  // Makes `world` load scenes from this list (by index, at the end of a frame) and
  // answer scene-list questions.
  void Attach(World& world, SceneLoader& loader) const;

 private:
  std::vector<Scene> scenes_;
};

}  // namespace engine
