/*
 * Checks text drawing data made from the default font: the atlas pixels, where text lands in a
 * box, how lines wrap, and what stands in for characters the font lacks. Each test loads the font
 * afresh. Laying out a block yields one quad per visible glyph, and the tests either join the
 * quads into ink bounds or recognise a glyph by its atlas corner, uvMin. Positions have y growing
 * upwards, so upper anchors lie at the larger y.
 */
#include "engine/render/gl/font_atlas.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/gl/renderer.hpp"

namespace engine::gl {
namespace {

class FontAtlasTest : public ::testing::Test {
 protected:
  // Loading happens here and not in a constructor because ASSERT needs a function it can return
  // from; a failure in SetUp also keeps the test body from running.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(font_.Load(kDefaultFontPath, 64, error)) << error;
  }

  struct Ink {
    // Starts inside out, so the first quad replaces both corners. Text without quads leaves it
    // that way.
    glm::vec2 min{1e9f}, max{-1e9f};
  };
  Ink LayOut(const TextBlock& block) {
    // quads_ holds the latest block only. Tests read it after the call, so leftovers would break
    // their counts and the bounds.
    quads_.clear();
    font_.LayOut(block, quads_);
    Ink ink;
    for (const GlyphQuad& q : quads_) {
      ink.min = glm::min(ink.min, q.min);
      ink.max = glm::max(ink.max, q.max);
    }
    return ink;
  }

  FontAtlas font_;
  std::vector<GlyphQuad> quads_;
};

TEST_F(FontAtlasTest, AtlasHoldsCoverageInAlphaOverWhite) {
  ASSERT_GT(font_.width(), 0);
  ASSERT_GT(font_.height(), 0);
  const std::vector<uint8_t>& rgba = font_.rgba();
  // Four bytes per pixel; the cast makes the whole product size_t.
  ASSERT_EQ(rgba.size(), static_cast<size_t>(font_.width()) * font_.height() * 4);
  bool anyInk = false;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    ASSERT_EQ(rgba[i], 255);
    anyInk = anyInk || rgba[i + 3] == 255;
  }
  EXPECT_TRUE(anyInk);
}

// The block sits in its box where the anchor says, for every anchor.
TEST_F(FontAtlasTest, AnchorsPlaceTheBlockInTheBox) {
  const glm::vec2 origin{100.f, 50.f}, size{400.f, 300.f};
  const float scale = font_.ScaleForFontPx(32.f);
  struct Case {
    TextAlign align;
    float horizontal;  // 0 left, 0.5 centre, 1 right
    float vertical;    // 0 bottom, 0.5 middle, 1 top
  };
  const Case cases[] = {
      {TextAlign::UpperLeft, 0, 1},     {TextAlign::UpperCenter, 0.5f, 1},     {TextAlign::UpperRight, 1, 1},
      {TextAlign::MiddleLeft, 0, 0.5f}, {TextAlign::MiddleCenter, 0.5f, 0.5f}, {TextAlign::MiddleRight, 1, 0.5f},
      {TextAlign::LowerLeft, 0, 0},     {TextAlign::LowerCenter, 0.5f, 0},     {TextAlign::LowerRight, 1, 0}};
  for (const Case& c : cases) {
    const Ink ink = LayOut({"Hello", origin, size, scale, c.align});
    const glm::vec2 inkSize = ink.max - ink.min;
    // The factor is the share of spare room placed before the ink. Ink 80 wide, centred in the 400
    // wide box, would start at 100 + 320 * 0.5 = 260.
    const float expectedLeft = origin.x + (size.x - inkSize.x) * c.horizontal;
    const float expectedBottom = origin.y + (size.y - inkSize.y) * c.vertical;
    // Bearings and the line's descent leave a few pixels of slack.
    EXPECT_NEAR(ink.min.x, expectedLeft, 6.f) << static_cast<int>(c.align);
    EXPECT_NEAR(ink.min.y, expectedBottom, 12.f) << static_cast<int>(c.align);
  }
}

TEST_F(FontAtlasTest, LongLinesWrapAtSpacesInsideTheBoxWidth) {
  const float scale = font_.ScaleForFontPx(32.f);
  const float oneWord = font_.Measure("words", scale).x;
  // A box of one and a half words holds one word but never two, so three words need three lines.
  const Ink ink = LayOut({"words words words", {0, 0}, {oneWord * 1.5f, 400.f}, scale, TextAlign::UpperLeft, true});
  EXPECT_LE(ink.max.x, oneWord * 1.5f);
  const float lineHeight = font_.Measure("x", scale).y;
  EXPECT_GT(ink.max.y - ink.min.y, lineHeight * 2.f) << "three lines, one word each";
  // Measure must wrap as LayOut does when given a width; without one, as in the next check, the
  // newline still breaks the line.
  EXPECT_NEAR(font_.Measure("words words words", scale, oneWord * 1.5f).y, lineHeight * 3.f, 0.01f);
  EXPECT_NEAR(font_.Measure("a\nb", scale).y, lineHeight * 2.f, 0.01f);
}

TEST_F(FontAtlasTest, CharactersTheFontLacksShowAsQuestionMarks) {
  const float scale = 1.f;
  LayOut({"?", {0, 0}, {0, 0}, scale});
  // Copied, because the next LayOut clears the vector.
  const GlyphQuad question = quads_.at(0);
  for (const char* text : {"\xE4\xB8\x80", "\xFF"}) {  // a CJK ideograph, a broken UTF-8 byte
    LayOut({text, {0, 0}, {0, 0}, scale});
    // The ideograph is three bytes but must give one question mark, not three.
    ASSERT_EQ(quads_.size(), 1u) << text;
    EXPECT_EQ(quads_[0].uvMin, question.uvMin);
  }
  LayOut({"\xC3\xA9\xD0\x96", {0, 0}, {0, 0}, scale});  // é and Ж are in the atlas
  ASSERT_EQ(quads_.size(), 2u);
  EXPECT_NE(quads_[0].uvMin, question.uvMin);
  EXPECT_NE(quads_[1].uvMin, question.uvMin);
}

TEST_F(FontAtlasTest, MissingFontFileIsReported) {
  FontAtlas other;
  std::string error;
  EXPECT_FALSE(other.Load("/nonexistent/font.ttf", 32, error));
  // The message has to name the path that failed.
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::gl
