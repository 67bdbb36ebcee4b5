/*
 * Turns a controller name into one parsed, shared controller: the cache is asked first, and only a
 * name it lacks is checked and read from the animators folder.
 */
#include "engine/animation/animation_system.hpp"

namespace engine {

std::shared_ptr<const AnimatorController> AnimationSystem::Controller(std::string_view name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  std::string display = "assets/animators/" + std::string(name) + ".json";
  // A name, not a path: scene data must not reach outside the animators folder.
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name.find("..") != std::string_view::npos)
    throw ControllerError("expected a controller name, got \"" + std::string(name) + "\"");
  std::filesystem::path file = assetsRoot_ / "animators" / (std::string(name) + ".json");
  if (!std::filesystem::exists(file)) throw ControllerError(display + ": no such controller file");
  auto controller = std::make_shared<const AnimatorController>(AnimatorController::Load(file, display));
  // Reached only when loading succeeded, so a name whose file was missing or bad is tried again on
  // the next call.
  loaded_.emplace(std::string(name), controller);
  return controller;
}

}  // namespace engine
