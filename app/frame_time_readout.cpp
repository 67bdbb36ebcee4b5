/*
 * Measures frames in two ways: the work from Start to the latest Mark, and the gap between
 * successive AppendTo calls, which gives the frame rate. A frame goes through Start, its Marks and
 * then Record; the window calls AppendTo before Record, so the box shows the work of the frames
 * before.
 */
#include "app/frame_time_readout.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "engine/core/quote.hpp"

namespace app {
namespace {

// Follows a changing value closely enough to read, and steadily enough to read it.
float Smoothed(float smoothed, float value) { return smoothed > 0.f ? smoothed + (value - smoothed) * 0.1f : value; }

}  // namespace

FrameTimeReadout::FrameTimeReadout(const std::optional<std::string>& logFile) {
  if (!logFile) return;
  log_ = std::fopen(logFile->c_str(), "w");
  if (log_ == nullptr)
    throw std::runtime_error("--frame-times: cannot write " + engine::Quote(*logFile) + ": " + std::strerror(errno));
}

FrameTimeReadout::~FrameTimeReadout() {
  if (log_ != nullptr) std::fclose(log_);
}

void FrameTimeReadout::Mark(Phase phase) { marks_[static_cast<int>(phase)] = Clock::now(); }

void FrameTimeReadout::Record(const std::string& scene) {
  // A phase left out this frame (no step while paused) ends where the one before it did.
  Clock::time_point end = start_;
  std::array<float, kPhaseCount> ms{};
  for (int i = 0; i < kPhaseCount; ++i) {
    // Marks are not cleared between frames, so a skipped phase holds a time from before this
    // frame's start; max makes it zero long, not negative. With Events at 1 ms, Update skipped and
    // Build at 3 ms, these phases take 1, 0 and 2 ms.
    const Clock::time_point mark = std::max(marks_[i], end);
    ms[i] = std::chrono::duration<float, std::milli>(mark - end).count();
    end = mark;
  }
  const std::chrono::duration<float> work = end - start_;
  // Each frame moves the shown value a tenth of the way: from 10 ms, a frame of 20 ms gives 11.
  // The log gets the unsmoothed time.
  workSeconds_ = Smoothed(workSeconds_, work.count());
  if (log_ != nullptr)
    std::fprintf(log_, "%s %.3f %.3f %.3f %.3f %.3f %.3f\n", scene.c_str(), work.count() * 1000.f, ms[0], ms[1], ms[2],
                 ms[3], ms[4]);
}

void FrameTimeReadout::AppendTo(engine::gl::FrameDesc& frame, const engine::gl::Renderer& renderer, int widthPx,
                                int heightPx) {
  const auto now = std::chrono::steady_clock::now();
  // The first call has no earlier one to measure from. Hidden frames count too, so the rate has
  // settled by the time the readout is shown.
  if (lastFrame_ != std::chrono::steady_clock::time_point{})
    frameSeconds_ = Smoothed(frameSeconds_, std::chrono::duration<float>(now - lastFrame_).count());
  lastFrame_ = now;
  if (!shown_) return;
  const float fps = frameSeconds_ > 0.f ? 1.f / frameSeconds_ : 0.f;
  std::snprintf(text_, sizeof text_, "%.1f ms  %.0f fps", workSeconds_ * 1000.f, fps);
  // A 540 x 960 picture gives 15 px.
  const float fontPx = std::max(14.f, static_cast<float>(std::min(widthPx, heightPx)) / 36.f);
  const glm::vec2 size = renderer.MeasureText(text_, fontPx);
  const float margin = fontPx * 0.4f;
  const float top = static_cast<float>(heightPx);
  frame.ui.push_back(engine::gl::UiQuad{
      0.f, top - size.y - margin * 2.f, size.x + margin * 2.f, size.y + margin * 2.f, 0.f, {0.f, 0.f, 0.f, 0.6f}});
  frame.ui.push_back(
      engine::gl::UiText{text_, margin, top - size.y - margin, size.x, size.y, fontPx, {1.f, 1.f, 0.4f, 1.f}});
}

}  // namespace app
