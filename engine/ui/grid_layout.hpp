#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

class Registry;
class UiRect;

// Lays out the UI children of its object (a UI object itself) in equal cells: "columns"
// cells a row ("cellSize" pixels each, "spacing" pixels apart), filled left to right
// from the top left corner of its rectangle, then row after row downward, in child
// order. Inactive children take no cell. For lists of generated buttons.
class GridLayout final : public Component {
 public:
  static constexpr std::string_view kTypeName = "GridLayout";
  static void Bind(Registry& r);

  // Cell `index` in screen pixels.
  Rect CellRect(int index) const;
  // The cell of a direct child's rectangle; -1 when `child` is not one of the laid-out children.
  int CellIndexOf(const UiRect& child) const;

  void Validate() const override;
  void Awake() override;

 private:
  Vec2 cellSize_{200.f};
  Vec2 spacing_{20.f};
  int columns_ = 3;
};

}  // namespace engine
