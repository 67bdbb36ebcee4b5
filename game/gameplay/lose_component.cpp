/*
 * Ends the level as lost: Lose passes two guards, then shows the screen, locks movement and
 * deactivates its own object.
 */
#include "game/gameplay/lose_component.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"
#include "game/movement/character_movement.hpp"

namespace Gameplay {

void LoseComponent::Bind(engine::Registry& r) {
  r.Type<LoseComponent>()
      .Required("loseScreen", &LoseComponent::loseScreen)
      .Required("winScreen", &LoseComponent::winScreen)
      .Method("Lose", &LoseComponent::Lose);
}

void LoseComponent::Lose() {
  if (_loosed) return;
  // A level that has been won can no longer be lost.
  if (winScreen->activeSelf()) return;
  // Set before the calls below, so a Lose they might trigger returns at once.
  _loosed = true;
  if (object().Traced()) world().trace().Emit("lose", object().id());
  loseScreen->SetActive(true);
  // Static, so it stays set after this object is deactivated.
  Movement::CharacterMovement::Locked = true;
  object().SetActive(false);
}

}  // namespace Gameplay
