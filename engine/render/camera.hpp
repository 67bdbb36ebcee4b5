#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Registry;
class World;

// A perspective camera (scene fields "fieldOfView" in vertical degrees, "near", "far").
//
// It looks along its transform's +Z with +Y up, and the screen's right is its +X: a
// camera looking along world +Z sees world +X on the right. ViewMatrix() is therefore a
// left-handed look-at, the mirror image of OpenGL's right-handed default: it maps the
// world into the camera's own axes (x right, y up, z forward, in world units; the
// transform's scale is ignored). ProjectionMatrix() is the matching left-handed
// perspective into GL clip space (near at z = -1, far at z = +1, w = depth), so the
// two together give the same clip coordinates as WorldToScreenPoint.
class Camera final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Camera";
  static constexpr std::string_view kMainCameraTag = "MainCamera";
  static void Bind(Registry& r);

  // The enabled camera on the first active object tagged "MainCamera"; null when none.
  static Camera* Main(const World& world);
  // The camera the screen shows: the main camera, else the first enabled camera on an
  // active object (in scene order); null when there is none.
  static Camera* Current(const World& world);

  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float nearClipPlane() const { return near_; }
  float farClipPlane() const { return far_; }

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;
  // The screen point of a world point on the current screen: x and y in pixels from the
  // bottom left, z the depth in world units along the camera's forward (negative behind
  // the camera). Points behind the camera project mirrored through the centre, as the
  // perspective divide gives them; a point at depth 0 is treated as just in front.
  Vec3 WorldToScreenPoint(Vec3 worldPoint) const;

  void Validate() const override;

 private:
  float fieldOfView_ = 60.f;
  float near_ = 0.3f;
  float far_ = 1000.f;
};

}  // namespace engine
