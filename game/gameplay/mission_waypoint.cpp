#include "game/gameplay/mission_waypoint.hpp"

#include <glm/common.hpp>

#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/scene/registry.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_rect.hpp"

namespace Gameplay {

void MissionWaypoint::Bind(engine::Registry& r) {
  r.Type<MissionWaypoint>().Required("target", &MissionWaypoint::target).Field("offset", &MissionWaypoint::offset);
}

void MissionWaypoint::Validate() const {
  if (!GetComponent<engine::Image>()) throw engine::FieldError("_img: the object has no Image");
}

void MissionWaypoint::Start() {
  _cam = engine::Camera::Main(world());
  _img = GetComponent<engine::Image>();
  _rect = &engine::UiRect::Require(object());
}

void MissionWaypoint::Update() {
  const engine::Camera* camera = _cam.Get();
  const engine::Transform* followed = target.Get();
  engine::UiRect* rect = _rect.Get();
  if (!camera || !followed || !rect) return;

  const engine::Screen& screen = engine::RenderSystem::Of(world()).screen();
  const engine::Vec2 half = rect->ScreenRect().size() * 0.5f;
  const float minX = half.x, maxX = static_cast<float>(screen.width) - half.x;
  const float minY = half.y, maxY = static_cast<float>(screen.height) - half.y;

  const engine::Vec3 p = camera->WorldToScreenPoint(followed->position() + offset);
  float x = p.x;
  if (x > maxX) {
    x = maxX;
    Show(kRightEdgeDegrees, kShownAlpha);
  } else if (x < minX) {
    x = minX;
    Show(kLeftEdgeDegrees, kShownAlpha);
  } else {
    Show(0.f, 0.f);
  }
  // Behind the camera the projection comes out mirrored: the arrow goes to the far edge and
  // shows there. (Placed on the edge rather than past it, it would read as on screen and stay
  // transparent, hiding the one target the player most needs pointing to.)
  const engine::Transform& eye = camera->transform();
  if (glm::dot(followed->position() - eye.position(), eye.forward()) < 0.f) {
    const bool toRight = p.x < static_cast<float>(screen.width / 2);
    x = toRight ? maxX : minX;
    Show(toRight ? kRightEdgeDegrees : kLeftEdgeDegrees, kShownAlpha);
  }
  rect->SetScreenPosition({x, glm::clamp(p.y, minY, maxY)});
}

void MissionWaypoint::Show(float degrees, float alpha) {
  _rect->SetScreenRotation(degrees);
  if (engine::Image* image = _img.Get()) {
    engine::Vec4 color = image->color();
    color.a = alpha;
    image->SetColor(color);
  }
}

}  // namespace Gameplay
