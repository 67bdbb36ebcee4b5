#include "game/cameras/change_camera_view.hpp"

#include <cmath>
#include <memory>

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
  const float targetZ = camera->targetOffset.z - kCloser;
  // The stream stops itself, so it needs its own handle.
  auto pull = std::make_shared<engine::Subscription>();
  *pull = world().scheduler().EveryFrame(this, [this, camera, targetZ, pull] {
    SmoothFollow* follow = camera.Get();
    if (!follow) return pull->Stop();
    float& z = follow->targetOffset.z;
    z = engine::Lerp(z, targetZ, world().time().deltaTime * kRate);
    if (std::abs(targetZ - z) < kArrived) {
      follow->SetTargetOffsetZ(targetZ);
      pull->Stop();
    }
  });
}

}  // namespace Cameras
