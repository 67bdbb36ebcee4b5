#pragma once
#include <string_view>

#include "engine/core/component.hpp"

namespace engine {
class Registry;
}

// Shows the active scene's place in the list when its scene starts (the level at index i is
// number i - 1).
class GetActiveSceneIndex final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "GetActiveSceneIndex";
  static void Bind(engine::Registry& r);
  void Start() override;

  bool nextScene = false;  // show the following level's number (after the last: 1)
};
