#pragma once
#include "engine/core/math.hpp"

namespace engine {

// An axis-aligned box in world space.
struct Bounds {
  Vec3 min{0.f};
  Vec3 max{0.f};

  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

}  // namespace engine
