#include "game/gameplay/collider_enabler.hpp"

#include <string>

#include "engine/core/quote.hpp"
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

void ColliderEnabler::Validate() const {
  for (size_t i = 0; i < comps.size(); ++i)
    if (const engine::Component* c = comps[i].Get(); c && !dynamic_cast<const engine::Collider*>(c))
      throw engine::FieldError("comps[" + std::to_string(i) + "]: expected a collider, got " +
                               engine::Quote(c->TypeName()));
}

void ColliderEnabler::SetAll(bool enabled) { LevelScripts::SetEnabled(comps, enabled); }

}  // namespace Gameplay
