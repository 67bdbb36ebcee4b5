#pragma once
#include <cstdint>

namespace engine {

struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;

  double time = 0.0;         // seconds since the run started (the scheduler's clock)
  float deltaTime = 0.f;     // this frame's delta; the step's delta inside physics callbacks
  int64_t frame = 0;         // frames run so far
  double sceneLoadTime = 0;  // `time` when the current scene was loaded

  double timeSinceSceneLoad() const { return time - sceneLoadTime; }
};

}  // namespace engine
