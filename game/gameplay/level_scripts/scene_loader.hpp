#pragma once
#include "engine/core/component.hpp"

namespace engine {
class Registry;
}

namespace Gameplay::LevelScripts {

// The boot scene's one job: send a first-time player to the intro, everyone else to their level.
class SceneLoader final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.LevelScripts.SceneLoader";
  static void Bind(engine::Registry& r);

  void Start() override;
};

}  // namespace Gameplay::LevelScripts
