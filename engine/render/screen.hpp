#pragma once
#include "engine/core/math.hpp"

namespace engine {

// The screen in pixels. Screen positions everywhere (touches, UI rectangles, camera
// projections) are pixels with the origin at the bottom left, y up. The window (or
// --width/--height when headless) sets the size; the default is a portrait phone.
struct Screen {
  int width = 1080;
  int height = 1920;

  Vec2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
  float aspect() const { return static_cast<float>(width) / static_cast<float>(height); }
};

}  // namespace engine
