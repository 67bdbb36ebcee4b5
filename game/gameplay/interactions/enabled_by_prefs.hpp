#pragma once
#include <string>

#include "engine/core/component.hpp"

namespace engine {
class Registry;
}

namespace Gameplay::Interactions {

// Hides its object once the stored flag `enabledByPrefs` is set (despite the name: a set flag hides).
class EnabledByPrefs final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.Interactions.EnabledByPrefs";
  static void Bind(engine::Registry& r);

  void Awake() override;

  std::string enabledByPrefs;
};

}  // namespace Gameplay::Interactions
