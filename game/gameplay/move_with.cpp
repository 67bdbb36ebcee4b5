#include "game/gameplay/move_with.hpp"

#include "engine/core/object.hpp"
#include "engine/scene/registry.hpp"

namespace Gameplay {

void MoveWith::Bind(engine::Registry& r) { r.Type<MoveWith>().Required("target", &MoveWith::target); }

void MoveWith::Update() {
  // A destroyed target leaves the object where it was last put.
  const engine::Transform* followed = target.Get();
  if (!followed) return;
  transform().SetPosition(followed->position());
  transform().SetRotation(followed->rotation());
}

}  // namespace Gameplay
