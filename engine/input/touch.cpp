/*
 * Converts touch phases to and from their names through one table, whose order must match
 * TouchPhase, because an entry's index is the enum value.
 */
#include "engine/input/touch.hpp"

#include <array>

namespace engine {

namespace {
constexpr std::array<std::string_view, 5> kPhaseNames = {"began", "moved", "stationary", "ended", "canceled"};
}

std::optional<TouchPhase> ParseTouchPhase(std::string_view name) {
  for (size_t i = 0; i < kPhaseNames.size(); ++i)
    if (kPhaseNames[i] == name) return static_cast<TouchPhase>(i);
  return std::nullopt;
}

std::string_view TouchPhaseName(TouchPhase phase) { return kPhaseNames[static_cast<size_t>(phase)]; }

}  // namespace engine
