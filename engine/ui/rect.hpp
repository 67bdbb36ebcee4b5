#pragma once
#include "engine/core/math.hpp"

namespace engine {

// An axis-aligned rectangle in screen pixels: (x, y) is its bottom-left corner.
struct Rect {
  float x = 0.f;
  float y = 0.f;
  float width = 0.f;
  float height = 0.f;

  Vec2 min() const { return {x, y}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

}  // namespace engine
