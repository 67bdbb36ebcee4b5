/*
 * Hides an object as it wakes when the settings store holds 1 or more under its key; a blank key
 * or a missing entry, which reads as 0, leaves it showing.
 */
#include "game/gameplay/interactions/enabled_by_prefs.hpp"

#include "engine/core/object.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/scene/registry.hpp"
#include "game/gameplay/progress.hpp"

namespace Gameplay::Interactions {

void EnabledByPrefs::Bind(engine::Registry& r) {
  r.Type<EnabledByPrefs>().Field("enabledByPrefs", &EnabledByPrefs::enabledByPrefs);
}

void EnabledByPrefs::Awake() {
  if (!IsBlank(enabledByPrefs) && Store(world()).GetInt(enabledByPrefs, 0) >= 1) object().SetActive(false);
}

}  // namespace Gameplay::Interactions
