/*
 * Copies two input axes into _vector on each Update, using the input system found in Awake;
 * without one the vector stays zero.
 */
#include "game/input/axis_to_vector.hpp"

#include "engine/input/input_system.hpp"
#include "engine/scene/registry.hpp"

namespace Input {

void AxisToVector::Bind(engine::Registry& r) { r.Type<AxisToVector>(); }

void AxisToVector::Awake() { _input = world().FindSystem<engine::InputSystem>(); }

void AxisToVector::Update() {
  if (!_input) return;
  _vector = {_input->GetAxis(engine::InputSystem::kHorizontal), _input->GetAxis(engine::InputSystem::kVertical)};
}

// Clears the last reading, which Vector would otherwise keep returning.
void AxisToVector::OnDisable() { _vector = engine::Vec2(0.f); }

}  // namespace Input
