#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event_hook.hpp"

namespace engine {
class Registry;
}

namespace Gameplay::Interactions {

// Relays a collider entering or leaving this object's trigger volume to two hooks,
// optionally only for colliders of one tag.
class TriggerEventRelay final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.Interactions.TriggerEventRelay";
  static void Bind(engine::Registry& r);

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  engine::EventHook onTriggerEnter;
  engine::EventHook onTriggerExit;
  std::string otherTag;  // empty: every collider matches

 private:
  bool Matches(const engine::Collider& other) const;
};

}  // namespace Gameplay::Interactions
