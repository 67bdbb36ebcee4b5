#pragma once
// The screen the game sees. Scenes lay out their UI (and walkthroughs their touches) in
// pixels of a screen 1080 wide, so whatever the window or picture size, the game sees a
// screen of that width with the picture's aspect; the renderer scales it to the picture.
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/render/screen.hpp"

namespace app {

inline constexpr int kReferenceWidth = 1080;

inline engine::Screen GameScreenFor(int pictureWidthPx, int pictureHeightPx) {
  const double height = static_cast<double>(kReferenceWidth) * pictureHeightPx / std::max(pictureWidthPx, 1);
  return {kReferenceWidth, std::max(1, static_cast<int>(std::lround(height)))};
}

// A point in window pixels (origin top left, y down) as a point of the game's screen
// (origin bottom left, y up); the window shows the whole screen, scaled.
inline glm::vec2 ScreenPointFromWindow(glm::vec2 windowPoint, glm::vec2 windowSize, const engine::Screen& screen) {
  const glm::vec2 fraction = windowPoint / glm::max(windowSize, glm::vec2(1.f));
  return {fraction.x * static_cast<float>(screen.width), (1.f - fraction.y) * static_cast<float>(screen.height)};
}

}  // namespace app
