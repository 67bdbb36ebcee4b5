#pragma once
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Registry;
class Transform;
}  // namespace engine

// The level-select screen: one numbered button per level scene, each jumping straight there.
class SelectLevel final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "SelectLevel";
  static void Bind(engine::Registry& r);

  void Start() override;

  // The first level's button; the template of the others. Carries a Button and, in its
  // children, a TextLabel.
  engine::Ref<engine::Transform> defButton;

 private:
  void SetUpButton(engine::Object& button, int sceneIndex);
  void LoadTargetScene(int index);
};
