#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Registry;
}  // namespace engine

namespace Gameplay {

// Keeps its object on another one's world pose without being parented to it.
class MoveWith final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.MoveWith";
  static void Bind(engine::Registry& r);

  void Update() override;

  engine::Ref<engine::Transform> target;
};

}  // namespace Gameplay
