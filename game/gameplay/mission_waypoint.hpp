#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Camera;
class Image;
class Registry;
class UiRect;
}  // namespace engine

namespace Gameplay {

// An arrow image at the left or right screen edge, pointing outward while its target lies
// beyond that edge, and fully transparent while the target is within the screen's width. A
// target behind the camera parks it, transparent, at the edge its mirrored projection is
// away from. The arrow's art points down at rotation 0.
class MissionWaypoint final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.MissionWaypoint";
  static void Bind(engine::Registry& r);

  // Turns that point a down-pointing arrow out of the right and left edges.
  static constexpr float kRightEdgeDegrees = 90.f;
  static constexpr float kLeftEdgeDegrees = -90.f;
  // Far above the channel's full value of 1: simply opaque.
  static constexpr float kShownAlpha = 255.f;

  // The arrow is an Image.
  void Validate() const override;
  void Start() override;
  void Update() override;

  engine::Ref<engine::Transform> target;
  engine::Vec3 offset{0.f};

 private:
  void Show(float degrees, float alpha);

  // Taken before the first frame; a camera that replaces it later is not noticed.
  engine::Ref<engine::Camera> _cam;
  engine::Ref<engine::Image> _img;
  engine::Ref<engine::UiRect> _rect;
};

}  // namespace Gameplay
