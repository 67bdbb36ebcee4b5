#include "app/frame_time_readout.hpp"

#include <algorithm>
#include <cstdio>

namespace app {

void FrameTimeReadout::AppendTo(engine::gl::FrameDesc& frame, const engine::gl::Renderer& renderer, int widthPx,
                                int heightPx) {
  Measure();
  if (!shown_) return;
  const float fps = frameSeconds_ > 0.f ? 1.f / frameSeconds_ : 0.f;
  std::snprintf(text_, sizeof text_, "%.1f ms  %.0f fps", frameSeconds_ * 1000.f, fps);
  const float fontPx = std::max(14.f, static_cast<float>(std::min(widthPx, heightPx)) / 36.f);
  const glm::vec2 size = renderer.MeasureText(text_, fontPx);
  const float margin = fontPx * 0.4f;
  const float top = static_cast<float>(heightPx);
  frame.ui.push_back(engine::gl::UiQuad{
      0.f, top - size.y - margin * 2.f, size.x + margin * 2.f, size.y + margin * 2.f, 0.f, {0.f, 0.f, 0.f, 0.6f}});
  frame.ui.push_back(
      engine::gl::UiText{text_, margin, top - size.y - margin, size.x, size.y, fontPx, {1.f, 1.f, 0.4f, 1.f}});
}

void FrameTimeReadout::Measure() {
  const auto now = std::chrono::steady_clock::now();
  if (lastFrame_ != std::chrono::steady_clock::time_point{}) {
    const float seconds = std::chrono::duration<float>(now - lastFrame_).count();
    frameSeconds_ = frameSeconds_ > 0.f ? frameSeconds_ + (seconds - frameSeconds_) * 0.1f : seconds;
  }
  lastFrame_ = now;
}

}  // namespace app
