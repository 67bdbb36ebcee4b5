/*
 * Finds the camera to render with and supplies its view and projection matrices. The lookups scan
 * the world's objects in order on every call and keep nothing, so a change to an object's active
 * state, tag or enabled flag shows in the next call. WorldToScreenPoint chains both matrices with
 * the aspect and size of the world's current screen.
 */
#include "engine/render/camera.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.hpp"
#include "engine/render/render_system.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

namespace {
constexpr float kMinDepth = 1e-6f;
}  // namespace

void Camera::Bind(Registry& r) {
  r.Type<Camera>()
      .Field("fieldOfView", &Camera::fieldOfView_)
      .Field("near", &Camera::near_)
      .Field("far", &Camera::far_);
}

// Each test is written as a negated "greater than" so that NaN, which fails every comparison, is
// rejected too.
void Camera::Validate() const {
  if (!(fieldOfView_ > 0.f && fieldOfView_ < 180.f))
    throw FieldError("fieldOfView: expected more than 0 and less than 180 degrees, got " + NumberText(fieldOfView_));
  if (!(near_ > 0.f)) throw FieldError("near: expected more than 0, got " + NumberText(near_));
  if (!(far_ > near_))
    throw FieldError("far: expected more than near (" + NumberText(near_) + "), got " + NumberText(far_));
}

Camera* Camera::Main(const World& world) {
  for (const auto& o : world.objects()) {
    if (!o->activeInHierarchy() || !o->CompareTag(kMainCameraTag)) continue;
    Camera* camera = o->GetComponent<Camera>();
    if (camera && camera->enabled()) return camera;
  }
  return nullptr;
}

Camera* Camera::Current(const World& world) {
  if (Camera* main = Main(world)) return main;
  for (const auto& o : world.objects()) {
    if (!o->activeInHierarchy()) continue;
    Camera* camera = o->GetComponent<Camera>();
    if (camera && camera->enabled()) return camera;
  }
  return nullptr;
}

Mat4 Camera::ViewMatrix() const {
  // The conjugate of a unit quaternion is its inverse. The translation applies first, moving the
  // camera to the origin before the world is turned.
  return glm::mat4_cast(glm::conjugate(transform().rotation())) * glm::translate(Mat4(1.f), -transform().position());
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView_), aspect, near_, far_);
}

Vec3 Camera::WorldToScreenPoint(Vec3 worldPoint) const {
  const Screen& screen = RenderSystem::Of(world()).screen();
  Vec4 clip = ProjectionMatrix(screen.aspect()) * ViewMatrix() * Vec4(worldPoint, 1.f);
  float depth = clip.w;  // the view-space z: the distance along the camera's forward
  // Keeps the divide finite near depth 0 while preserving the sign; the returned z is still the
  // unclamped depth.
  float divisor = std::abs(depth) < kMinDepth ? std::copysign(kMinDepth, depth) : depth;
  Vec2 ndc = Vec2(clip.x, clip.y) / divisor;
  // Maps -1..1 to pixels: ndc.x 0.5 on a 1920-wide screen gives 0.75 * 1920 = 1440.
  return {(ndc.x * 0.5f + 0.5f) * screen.size().x, (ndc.y * 0.5f + 0.5f) * screen.size().y, depth};
}

}  // namespace engine
