/*
 * Start keeps a reference to the main camera's transform, and Update turns the object along the
 * vector from itself to that transform, leaving its rotation alone while the reference is empty.
 */
#include "game/gameplay/interactions/marker_look_at.hpp"

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/registry.hpp"

namespace Gameplay::Interactions {

void MarkerLookAt::Bind(engine::Registry& r) { r.Type<MarkerLookAt>(); }

void MarkerLookAt::Start() {
  if (engine::Camera* camera = engine::Camera::Main(world())) _cam = &camera->transform();
}

void MarkerLookAt::Update() {
  const engine::Transform* eye = _cam.Get();
  if (!eye) return;
  transform().SetRotation(engine::LookRotation(eye->position() - transform().position()));
}

}  // namespace Gameplay::Interactions
