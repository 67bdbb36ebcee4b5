/*
 * Spins an object steadily whatever the frame rate: speed 90 over a 0.02 s frame adds 1.8 degrees.
 */
#include "game/movement/rotate_object.hpp"

#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"

namespace Movement {

void RotateObject::Bind(engine::Registry& r) { r.Type<RotateObject>().Field("speed", &RotateObject::speed); }

void RotateObject::Update() { transform->RotateLocal(engine::kWorldUp, speed * world().time().deltaTime); }

}  // namespace Movement
