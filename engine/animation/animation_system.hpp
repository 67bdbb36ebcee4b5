#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/animation/animator_controller.hpp"
#include "engine/core/world.hpp"

namespace engine {

// The animation service of a World: where controller files live, and each controller
// loaded once and shared by every Animator that names it, across scenes.
class AnimationSystem final : public System {
 public:
  // `assetsRoot` is the folder holding animators/ (the same one as scenes/).
  explicit AnimationSystem(std::filesystem::path assetsRoot) : assetsRoot_(std::move(assetsRoot)) {}

  // assets/animators/NAME.json; throws ControllerError naming the file and the entry.
  std::shared_ptr<const AnimatorController> Controller(std::string_view name);
  const std::filesystem::path& assetsRoot() const { return assetsRoot_; }

 private:
  std::filesystem::path assetsRoot_;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> loaded_;
};

}  // namespace engine
