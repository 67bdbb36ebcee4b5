/*
 * Exposes Enable and Disable to the scene; both go through SetAll, which hands the whole comps
 * list to the shared LevelScripts::SetEnabled helper in one call.
 */
#include "game/gameplay/collider_enabler.hpp"

#include "engine/physics/collider.hpp"
#include "engine/scene/registry.hpp"
#include "game/gameplay/level_scripts/level_script.hpp"

namespace Gameplay {

void ColliderEnabler::Bind(engine::Registry& r) {
  r.Type<ColliderEnabler>()
      .Field("comps", &ColliderEnabler::comps)
      .Method("Enable", &ColliderEnabler::Enable)
      .Method("Disable", &ColliderEnabler::Disable);
}

void ColliderEnabler::SetAll(bool enabled) { LevelScripts::SetEnabled(comps, enabled); }

}  // namespace Gameplay
