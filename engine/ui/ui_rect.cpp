/*
 * Works out where a UI object lies on the screen, afresh on each call and with nothing cached. A
 * grid cell, the parent's rectangle or the anchor and pivot place it first; the position offset
 * comes next, and rotation enters only for drawing and hit tests. Each rectangle asks its nearest
 * ancestor's, so a query climbs the hierarchy.
 */
#include "engine/ui/ui_rect.hpp"

#include <cmath>

#include "engine/core/world.hpp"
#include "engine/render/render_system.hpp"
#include "engine/scene/registry.hpp"
#include "engine/ui/grid_layout.hpp"

namespace engine {

void UiRect::Bind(Registry& r) {
  r.Type<UiRect>()
      .Field("anchor", &UiRect::anchor_)
      .Field("pivot", &UiRect::pivot_)
      .Field("position", &UiRect::position_)
      .Field("size", &UiRect::size_)
      .Field("stretch", &UiRect::stretch_)
      .Field("rotation", &UiRect::rotation_)
      .Field("layer", &UiRect::layer_)
      .Field("raycastTarget", &UiRect::raycastTarget_);
}

UiRect& UiRect::Require(Object& object) {
  if (UiRect* rect = object.GetComponent<UiRect>()) return *rect;
  return object.AddComponent<UiRect>();
}

Rect UiRect::ParentRect() const {
  for (Object* o = object().parent(); o; o = o->parent())
    if (const UiRect* rect = o->GetComponent<UiRect>()) return rect->ScreenRect();
  Vec2 screen = RenderSystem::Of(world()).screen().size();
  return {0.f, 0.f, screen.x, screen.y};
}

Rect UiRect::PlacedRect() const {
  if (Object* parent = object().parent()) {
    const GridLayout* grid = parent->GetComponent<GridLayout>();
    if (grid && grid->enabled()) {
      int cell = grid->CellIndexOf(*this);
      // A negative index means the grid has no cell for this rectangle, which then falls back to
      // its own placement.
      if (cell >= 0) return grid->CellRect(cell);
    }
  }
  Rect p = ParentRect();
  if (stretch_) return p;
  // In an 800 by 600 parent at the origin, the defaults give (400, 300) - (50, 50) = (350, 250).
  Vec2 min = p.min() + anchor_ * p.size() - pivot_ * size_;
  return {min.x, min.y, size_.x, size_.y};
}

Rect UiRect::ScreenRect() const {
  Rect r = PlacedRect();
  r.x += position_.x;
  r.y += position_.y;
  return r;
}

Vec2 UiRect::ScreenPosition() const {
  Rect r = ScreenRect();
  return r.min() + pivot_ * r.size();
}

// Adds only the difference, so it works the same for grid, stretched and anchored rectangles.
void UiRect::SetScreenPosition(Vec2 screenPoint) { position_ += screenPoint - ScreenPosition(); }

namespace {
Vec2 TurnAbout(Vec2 point, Vec2 centre, float degrees) {
  float radians = glm::radians(degrees);
  float c = std::cos(radians), s = std::sin(radians);
  Vec2 d = point - centre;
  return centre + Vec2(c * d.x - s * d.y, s * d.x + c * d.y);
}
}  // namespace

Rect UiRect::DrawRect() const {
  Rect r = ScreenRect();
  // With the pivot at a 100 by 100 rectangle's bottom left and a 90 degree turn, the centre moves
  // from (50, 50) to (-50, 50) relative to the pivot.
  Vec2 centre = TurnAbout(r.center(), ScreenPosition(), rotation_);
  return {centre.x - r.width * 0.5f, centre.y - r.height * 0.5f, r.width, r.height};
}

bool UiRect::Contains(Vec2 screenPoint) const {
  // Turn the point back and test the unturned rectangle.
  return ScreenRect().Contains(TurnAbout(screenPoint, ScreenPosition(), -rotation_));
}

}  // namespace engine
