/*
 * Takes the readout through hidden, shown and hidden again, judging it by the draw list it appends
 * rather than by pixels. Each step fills a new FrameDesc, so leftovers from an earlier call cannot
 * count. The GL context is opened before the renderer is initialised.
 */
#include "app/frame_time_readout.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/gl/gl_context.hpp"
#include "engine/render/gl/renderer.hpp"

namespace app {
namespace {

using engine::gl::FrameDesc;
using engine::gl::UiText;

TEST(FrameTimeReadoutTest, F3ShowsTheFrameTimeInTheTopLeftAndHidesItAgain) {
  engine::gl::GlContext context;
  ASSERT_TRUE(context.OpenOffscreen()) << context.error();
  engine::gl::Renderer renderer;
  ASSERT_TRUE(renderer.Init()) << renderer.error();
  constexpr int kWidth = 540, kHeight = 960;

  FrameTimeReadout readout;
  FrameDesc hidden;
  readout.AppendTo(hidden, renderer, kWidth, kHeight);
  EXPECT_TRUE(hidden.ui.empty());

  readout.Toggle();
  FrameDesc shown;
  readout.AppendTo(shown, renderer, kWidth, kHeight);
  ASSERT_EQ(shown.ui.size(), 2u);  // a dark panel, then the text on it
  const auto* text = std::get_if<UiText>(&shown.ui[1]);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(std::string(text->text).find(" ms "), std::string::npos) << text->text;
  EXPECT_NE(std::string(text->text).find(" fps"), std::string::npos) << text->text;
  // Top left means x below 540 / 4 = 135 and y above 960 * 3 / 4 = 720, since y grows upward here.
  EXPECT_LT(text->x, kWidth / 4.f);
  EXPECT_GT(text->y, kHeight * 3 / 4.f);

  readout.Toggle();
  FrameDesc hiddenAgain;
  readout.AppendTo(hiddenAgain, renderer, kWidth, kHeight);
  EXPECT_TRUE(hiddenAgain.ui.empty());
}

}  // namespace
}  // namespace app
