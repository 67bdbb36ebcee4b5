#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Registry;
}

namespace Gameplay {

// On a body a hazard zone can catch: the loss itself. Shows the lose screen once, locks every
// body and removes this one from the scene, unless the level has already been won.
class LoseComponent final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.LoseComponent";
  static void Bind(engine::Registry& r);

  void Lose();

  engine::Ref<engine::Object> loseScreen;
  engine::Ref<engine::Object> winScreen;

 private:
  bool _loosed = false;
};

}  // namespace Gameplay
