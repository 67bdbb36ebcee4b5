/*
 * Works out grid cells by arithmetic from the object's own rectangle and the order of its
 * children, storing no positions.
 */
#include "engine/ui/grid_layout.hpp"

#include "engine/core/object.hpp"
#include "engine/scene/registry.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

void GridLayout::Bind(Registry& r) {
  r.Type<GridLayout>()
      .Field("cellSize", &GridLayout::cellSize_)
      .Field("spacing", &GridLayout::spacing_)
      .Field("columns", &GridLayout::columns_);
}

void GridLayout::Validate() const {
  // columns_ divides in CellRect, so zero must be refused here.
  if (columns_ < 1) throw FieldError("columns: expected 1 or more, got " + std::to_string(columns_));
}

void GridLayout::Awake() { UiRect::Require(object()); }

Rect GridLayout::CellRect(int index) const {
  const UiRect* own = GetComponent<UiRect>();
  Rect area = own ? own->ScreenRect() : Rect{};
  int row = index / columns_;
  int column = index % columns_;
  // With the default sizes and 3 columns, index 4 is row 1, column 1: x is 220 right of the area's
  // left edge and top 220 below its upper edge.
  float x = area.x + static_cast<float>(column) * (cellSize_.x + spacing_.x);
  float top = area.y + area.height - static_cast<float>(row) * (cellSize_.y + spacing_.y);
  return {x, top - cellSize_.y, cellSize_.x, cellSize_.y};
}

int GridLayout::CellIndexOf(const UiRect& child) const {
  int cell = 0;
  for (Transform* t : transform().children()) {
    Object& o = t->object();
    const UiRect* rect = o.GetComponent<UiRect>();
    if (rect == &child) return o.activeSelf() ? cell : -1;
    // Children without a UiRect take no cell either.
    if (rect && o.activeSelf()) ++cell;
  }
  return -1;
}

}  // namespace engine
