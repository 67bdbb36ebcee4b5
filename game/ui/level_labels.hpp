#pragma once
// Two labels that show a level number when their scene starts; each writes the TextLabel
// on its own object.
#include "engine/core/component.hpp"

namespace engine {
class Registry;
}

// The active scene's place in the list (the level at index i is number i - 1).
class GetActiveSceneIndex final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "GetActiveSceneIndex";
  static void Bind(engine::Registry& r);
  void Start() override;

  bool nextScene = false;  // show the following level's number (after the last: 1)
};

// The running level number "TotalNextLevel".
class GetTotalNextLevel final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "GetTotalNextLevel";
  static void Bind(engine::Registry& r);
  void Start() override;

  bool nextScene = false;  // show the number after it
};
