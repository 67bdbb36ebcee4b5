/*
 * Binds a button's scene fields and methods and runs its onClick hook when a click is accepted.
 */
#include "engine/ui/button.hpp"

#include "engine/scene/registry.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

void Button::Bind(Registry& r) {
  r.Type<Button>()
      .Field("interactable", &Button::interactable_)
      .Field("onClick", &Button::onClick_)
      .Method("SetInteractable", &Button::SetInteractable);
}

void Button::Awake() { UiRect::Require(object()); }

bool Button::Click() {
  if (!IsActiveAndEnabled() || !interactable_) return false;
  onClick_.Invoke();
  // True means the click was accepted, even if the hook is empty.
  return true;
}

}  // namespace engine
