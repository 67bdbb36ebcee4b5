#pragma once
// The frame-time readout (F3): how long frames take to make (from their start to their picture
// shown, the wait that paces them left out), smoothed so it can be read while it changes, and
// the frame rate, in a dark box at the top left over everything else on screen.
//
// Given a log file (--frame-times), every frame's time also goes there, one line a frame,
// "<scene name> <milliseconds> <events> <update> <build> <draw> <show>": the total, then the
// milliseconds of each of its phases in order, to find where a slow frame spent its time.
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/render/gl/frame_desc.hpp"
#include "engine/render/gl/renderer.hpp"

namespace app {

class FrameTimeReadout {
 public:
  // A frame's phases, in the order it goes through them.
  enum class Phase {
    Events,  // the window's events handled
    Update,  // the world stepped
    Build,   // the frame described for the renderer
    Draw,    // its GL commands given
    Show,    // its picture shown (the buffers swapped)
  };
  static constexpr int kPhaseCount = static_cast<int>(Phase::Show) + 1;
  using Clock = std::chrono::steady_clock;

  // Throws std::runtime_error naming the file when `logFile` cannot be written.
  explicit FrameTimeReadout(const std::optional<std::string>& logFile = std::nullopt);
  ~FrameTimeReadout();
  FrameTimeReadout(const FrameTimeReadout&) = delete;
  FrameTimeReadout& operator=(const FrameTimeReadout&) = delete;

  void Toggle() { shown_ = !shown_; }
  bool shown() const { return shown_; }

  // The frame being made started at `start`; its phases are timed from there.
  void Start(Clock::time_point start) { start_ = start; }
  // The frame being made finished `phase` now. A phase not marked this frame takes no time.
  void Mark(Phase phase);
  // The frame of `scene` is shown: its time is the last mark's since its start.
  void Record(const std::string& scene);
  // Call once per drawn frame, after the rest of its UI: counts the time since the last call
  // (the frame rate) and, while shown, adds the readout. The frame refers to its text until
  // the next call.
  void AppendTo(engine::gl::FrameDesc& frame, const engine::gl::Renderer& renderer, int widthPx, int heightPx);

 private:
  bool shown_ = false;
  std::chrono::steady_clock::time_point lastFrame_{};
  float frameSeconds_ = 0.f;  // between frames, smoothed
  float workSeconds_ = 0.f;   // making one, smoothed
  char text_[48] = {};
  std::FILE* log_ = nullptr;
  Clock::time_point start_{};
  std::array<Clock::time_point, kPhaseCount> marks_{};
};

}  // namespace app
