/*
 * Switches two lists of objects on a pointer press and then fires a hook, so its listeners run
 * once the switching is done.
 */
#include "game/input/disable_on_click.hpp"

#include "engine/core/object.hpp"
#include "engine/scene/registry.hpp"

namespace Input {

namespace {

void SetAllActive(const std::vector<engine::Ref<engine::Object>>& objects, bool active) {
  // An empty Ref is skipped, so one missing object does not stop the rest of the list.
  for (const engine::Ref<engine::Object>& ref : objects)
    if (engine::Object* o = ref.Get()) o->SetActive(active);
}

}  // namespace

void DisableOnClick::Bind(engine::Registry& r) {
  r.Type<DisableOnClick>()
      .Field("disable", &DisableOnClick::disable)
      .Field("enable", &DisableOnClick::enable)
      .Field("OnClick", &DisableOnClick::OnClick);
}

void DisableOnClick::OnPointerDown() {
  SetAllActive(disable, false);
  SetAllActive(enable, true);
  OnClick.Invoke();
}

}  // namespace Input
