/*
 * Finds the main camera's SmoothFollow and gives the scheduler a per-frame step that eases
 * targetOffset.z towards a goal worked out at the call.
 */
#include "game/cameras/change_camera_view.hpp"

#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/registry.hpp"
#include "game/cameras/smooth_follow.hpp"

namespace Cameras {

void ChangeCameraView::Bind(engine::Registry& r) {
  r.Type<ChangeCameraView>().Method("ChangeOnStart", &ChangeCameraView::ChangeOnStart);
}

void ChangeCameraView::ChangeOnStart() {
  engine::Camera* main = engine::Camera::Main(world());
  engine::Ref<SmoothFollow> camera = main ? main->GetComponent<SmoothFollow>() : nullptr;
  if (!camera) {
    world().log().Error("Main camera is null.");
    return;
  }
  // Fixed once per call, so the easing has a still goal: an offset z of 10 gives 7.
  const float targetZ = camera->targetOffset.z - kCloser;
  world().scheduler().EveryFrameUntil(this, [this, camera, targetZ] {
    SmoothFollow* follow = camera.Get();
    return follow && !engine::EaseSettle(follow->targetOffset.z, targetZ, world().time().deltaTime, kRate);
  });
}

}  // namespace Cameras
