#pragma once
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace Movement {

// Base of components that touch their own transform every frame: caches it when created.
// The field hides Component::transform(); subclasses and their users read `transform->`.
class MonoCache : public engine::Component {
 public:
  // Set in Awake; null until the object has first been active.
  engine::Transform* transform = nullptr;

  // Subclasses with their own creation step call this first.
  void Awake() override { transform = &object().transform(); }
};

}  // namespace Movement
