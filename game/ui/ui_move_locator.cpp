/*
 * Exposes the component's required panel and its Show call to the registry, and switches the panel
 * on while it still exists.
 */
#include "game/ui/ui_move_locator.hpp"

#include "engine/core/object.hpp"
#include "engine/scene/registry.hpp"

namespace Other {

void UiMoveLocator::Bind(engine::Registry& r) {
  r.Type<UiMoveLocator>().Required("movePanel", &UiMoveLocator::movePanel).Method("Show", &UiMoveLocator::Show);
}

void UiMoveLocator::Show() {
  if (engine::Object* panel = movePanel.Get()) panel->SetActive(true);
}

}  // namespace Other
