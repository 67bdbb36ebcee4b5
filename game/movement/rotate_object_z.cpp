/*
 * Rolls an object at a rate held steady by the frame time; negating the forward axis reverses
 * which way a positive speed turns.
 */
#include "game/movement/rotate_object_z.hpp"

#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"

namespace Movement {

void RotateObjectZ::Bind(engine::Registry& r) { r.Type<RotateObjectZ>().Field("speed", &RotateObjectZ::speed); }

void RotateObjectZ::Update() { transform->RotateLocal(-engine::kWorldForward, speed * world().time().deltaTime); }

}  // namespace Movement
