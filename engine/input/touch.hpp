#pragma once
#include <optional>
#include <string_view>

#include "engine/core/math.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen as sampled for the current frame. Positions are pixels with
// the origin at the bottom left of the screen, y up.
struct Touch {
  int fingerId = 0;
  Vec2 position{0.f};
  TouchPhase phase = TouchPhase::Began;
};

// "began", "moved", "stationary", "ended", "canceled" (as scripted input files spell them).
std::optional<TouchPhase> ParseTouchPhase(std::string_view name);
std::string_view TouchPhaseName(TouchPhase phase);

}  // namespace engine
