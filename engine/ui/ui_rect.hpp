#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

class Registry;

// Makes its object a UI object: a rectangle on the screen, in pixels from the bottom
// left, y up. Images, labels and buttons add one to their object if it has none.
//
// Placement inside the parent rectangle P (the nearest ancestor's UiRect, else the
// whole screen):
//   "anchor"   a point of P as fractions of its size: (0, 0) its bottom left, (1, 1) its
//              top right; default (0.5, 0.5), the centre
//   "pivot"    the point of this rectangle, as fractions of its size, that sits on the
//              anchor point; default (0.5, 0.5)
//   "position" an offset in pixels of the whole rectangle from there; default (0, 0)
//   "size"     width and height in pixels; default (100, 100)
//   "stretch"  true: the rectangle is P itself (moved by "position"); for panels that
//              cover their parent or the screen whatever its size
// A parent with an enabled GridLayout puts its children in its cells instead of at their
// anchor ("position" still moves them).
//   "rotation" degrees counter-clockwise about the pivot, for drawing and hit tests; the
//              rectangle itself (ScreenRect) and the children are not turned
//   "layer"    drawing: higher layers over lower ones, each counted from the parent's
//              (a panel on layer 10 raises its children with it); within a layer,
//              scene order (parents under their children, later siblings over earlier ones)
//   "raycastTarget"  whether a pointer can press it (default true)
// The object's Transform plays no part.
class UiRect final : public Component {
 public:
  static constexpr std::string_view kTypeName = "UiRect";
  static void Bind(Registry& r);

  // The object's UiRect, added with default placement if it has none.
  static UiRect& Require(Object& object);

  Rect ScreenRect() const;
  // The rectangle this one is placed in: the nearest ancestor's, or the screen.
  Rect ParentRect() const;
  // The pivot in screen pixels. Setting it moves the rectangle (through "position").
  Vec2 ScreenPosition() const;
  void SetScreenPosition(Vec2 screenPoint);
  float screenRotation() const { return rotation_; }
  void SetScreenRotation(float degrees) { rotation_ = degrees; }
  // ScreenRect moved so that turning it about its own centre by screenRotation() draws
  // it where it belongs (turned about the pivot); ScreenRect itself when unturned or
  // pivoted at the centre. For renderers that turn quads about their centres.
  Rect DrawRect() const;
  // Whether a screen point lies on the rectangle as drawn (turned by its rotation).
  bool Contains(Vec2 screenPoint) const;

  Vec2 anchor() const { return anchor_; }
  void SetAnchor(Vec2 anchor) { anchor_ = anchor; }
  Vec2 pivot() const { return pivot_; }
  void SetPivot(Vec2 pivot) { pivot_ = pivot; }
  Vec2 position() const { return position_; }
  void SetPosition(Vec2 offset) { position_ = offset; }
  Vec2 size() const { return size_; }
  void SetSize(Vec2 size) { size_ = size; }
  bool stretch() const { return stretch_; }
  void SetStretch(bool stretch) { stretch_ = stretch; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target) { raycastTarget_ = target; }

 private:
  // The rectangle before "position" moves it.
  Rect PlacedRect() const;

  Vec2 anchor_{0.5f};
  Vec2 pivot_{0.5f};
  Vec2 position_{0.f};
  Vec2 size_{100.f};
  bool stretch_ = false;
  float rotation_ = 0.f;
  int layer_ = 0;
  bool raycastTarget_ = true;
};

}  // namespace engine
