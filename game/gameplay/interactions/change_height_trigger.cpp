/*
 * The first "Player" entry sets a one-way latch and starts a per-frame job, in which Approach
 * moves the body's y and the camera's offset by a fixed fraction of the gap left.
 */
#include "game/gameplay/interactions/change_height_trigger.hpp"

#include <cmath>

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/registry.hpp"
#include "game/cameras/smooth_follow.hpp"

namespace Gameplay::Interactions {

void ChangeHeightTrigger::Bind(engine::Registry& r) {
  r.Type<ChangeHeightTrigger>()
      .Required("toHeight", &ChangeHeightTrigger::toHeight)
      .Required("camController", &ChangeHeightTrigger::camController)
      .Required("camOffsetY", &ChangeHeightTrigger::camOffsetY)
      .Field("speed", &ChangeHeightTrigger::speed);
}

void ChangeHeightTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!other.object().CompareTag("Player") || _applied) return;
  _applied = true;
  // Held as a Ref and looked up each frame, so the job ends if the body is gone.
  engine::Ref<engine::Transform> body(&other.object().transform());
  _disposable = world().scheduler().EveryFrameUntil(this, [this, body] {
    engine::Transform* t = body.Get();
    return t && Approach(*t);
  });
}

bool ChangeHeightTrigger::Approach(engine::Transform& body) {
  Cameras::SmoothFollow* camera = camController.Get();
  if (!camera) return false;
  engine::Vec3 p = body.position();
  // With speed 0.05, a climb from 0 to 10 goes to 0.5, then 0.975, slowing as it nears.
  body.SetPosition({p.x, engine::Lerp(p.y, toHeight, speed), p.z});
  camera->SetTargetOffsetHeight(engine::Lerp(camera->targetOffset.y, camOffsetY, speed));
  // Either gap keeps both easing.
  return std::abs(toHeight - body.position().y) >= kArrived ||
         std::abs(camera->targetOffset.y - camOffsetY) >= kArrived;
}

}  // namespace Gameplay::Interactions
