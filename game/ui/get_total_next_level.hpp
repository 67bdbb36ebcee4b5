#pragma once
#include <string_view>

#include "engine/core/component.hpp"

namespace engine {
class Registry;
}

// Shows the running level number "TotalNextLevel" when its scene starts.
class GetTotalNextLevel final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "GetTotalNextLevel";
  static void Bind(engine::Registry& r);
  void Start() override;

  bool nextScene = false;  // show the number after it
};
