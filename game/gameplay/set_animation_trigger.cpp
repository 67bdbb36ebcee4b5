#include "game/gameplay/set_animation_trigger.hpp"

#include <stdexcept>

#include "engine/animation/animator.hpp"
#include "engine/scene/registry.hpp"

namespace Gameplay {

void SetAnimationTrigger::Bind(engine::Registry& r) {
  r.Type<SetAnimationTrigger>()
      .Required("ani", &SetAnimationTrigger::ani)
      .Field("defaultAnimationTrigger", &SetAnimationTrigger::defaultAnimationTrigger)
      .Method("SetTrigger", &SetAnimationTrigger::SetTrigger);
}

// A number out of range would otherwise throw from Awake, half way through waking the scene.
void SetAnimationTrigger::Validate() const {
  try {
    AnimatorConstants::GetAnimationHash(defaultAnimationTrigger);
  } catch (const std::out_of_range& e) {
    throw engine::FieldError(std::string("defaultAnimationTrigger: ") + e.what());
  }
}

void SetAnimationTrigger::Awake() { SetTrigger(AnimatorConstants::GetAnimationHash(defaultAnimationTrigger)); }

void SetAnimationTrigger::SetTrigger(int triggerHash) {
  // The scene requires the animator; it can still be destroyed later on.
  if (engine::Animator* animator = ani.Get()) animator->SetTrigger(triggerHash);
}

}  // namespace Gameplay
