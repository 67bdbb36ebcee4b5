#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/gameplay/animator_constants.hpp"

namespace engine {
class Animator;
class Registry;
}  // namespace engine

namespace Gameplay {

// Fires triggers on an animator the scene hands it; fires its default trigger once when created.
class SetAnimationTrigger final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.SetAnimationTrigger";
  static void Bind(engine::Registry& r);

  // A hash, not an identifier: pass an AnimatorConstants field or GetAnimationHash's result.
  void SetTrigger(int triggerHash);

  void Validate() const override;
  void Awake() override;

 private:
  engine::Ref<engine::Animator> ani;
  AnimatorConstants::Animations defaultAnimationTrigger = AnimatorConstants::Animations::Move;
};

}  // namespace Gameplay
