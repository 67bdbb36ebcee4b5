#pragma once
// The frame-time readout (F3): how long frames take, smoothed so it can be read while it
// changes, in a dark box at the top left over everything else on screen.
#include <chrono>

#include "engine/render/gl/frame_desc.hpp"
#include "engine/render/gl/renderer.hpp"

namespace app {

class FrameTimeReadout {
 public:
  void Toggle() { shown_ = !shown_; }
  bool shown() const { return shown_; }

  // Call once per drawn frame, after the rest of its UI: counts the time since the last call
  // and, while shown, adds the readout. The frame refers to its text until the next call.
  void AppendTo(engine::gl::FrameDesc& frame, const engine::gl::Renderer& renderer, int widthPx, int heightPx);

 private:
  void Measure();

  bool shown_ = false;
  std::chrono::steady_clock::time_point lastFrame_{};
  float frameSeconds_ = 0.f;
  char text_[48] = {};
};

}  // namespace app
