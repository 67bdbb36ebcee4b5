/*
 * Turns collider enter and exit events into hook calls, both filtered through Matches, so one tag
 * governs the two hooks alike. The tag compared is that of the object owning the collider. Nothing
 * is remembered between events, so several matching colliders each invoke the hooks separately.
 */
#include "game/gameplay/interactions/trigger_event_relay.hpp"

#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/registry.hpp"

namespace Gameplay::Interactions {

void TriggerEventRelay::Bind(engine::Registry& r) {
  r.Type<TriggerEventRelay>()
      .Field("onTriggerEnter", &TriggerEventRelay::onTriggerEnter)
      .Field("onTriggerExit", &TriggerEventRelay::onTriggerExit)
      .Field("otherTag", &TriggerEventRelay::otherTag);
}

bool TriggerEventRelay::Matches(const engine::Collider& other) const {
  return otherTag.empty() || other.object().CompareTag(otherTag);
}

void TriggerEventRelay::OnTriggerEnter(engine::Collider& other) {
  if (Matches(other)) onTriggerEnter.Invoke();
}

void TriggerEventRelay::OnTriggerExit(engine::Collider& other) {
  if (Matches(other)) onTriggerExit.Invoke();
}

}  // namespace Gameplay::Interactions
