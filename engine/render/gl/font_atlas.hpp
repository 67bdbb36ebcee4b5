#pragma once
// One font rasterised once into an atlas of white glyphs (coverage in alpha), and the text
// layout that both screen text and 3D text use.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/frame_desc.hpp"

namespace engine::gl {

// One glyph's rectangle in layout space (y up) and in the atlas (image space, v down).
struct GlyphQuad {
  glm::vec2 min, max;
  glm::vec2 uvMin, uvMax;
};

// Where and how to lay a text out. Lengths are in layout units: `scale` units per atlas pixel.
struct TextBlock {
  std::string_view text;
  glm::vec2 origin{0.f};  // bottom left of the box
  glm::vec2 size{0.f};    // a zero box anchors the text at `origin`
  float scale = 1.f;
  TextAlign align = TextAlign::UpperLeft;
  bool wrap = false;  // break lines at spaces to fit the box width
};

class FontAtlas {
 public:
  // Rasterises the font at `pixelSize`; false with `error` set when the file cannot be used.
  bool Load(const std::string& fontPath, int pixelSize, std::string& error);

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows from the top down, RGBA, white with the glyph coverage in alpha.
  const std::vector<uint8_t>& rgba() const { return rgba_; }

  // The layout scale for text of a nominal font size in pixels, and for a given line height.
  float ScaleForFontPx(float fontPx) const { return fontPx / static_cast<float>(pixelSize_); }
  float ScaleForLineHeight(float lineHeight) const { return lineHeight / lineHeight_; }

  // Appends the quads of the block's visible glyphs to `out`; characters the font lacks show as "?".
  void LayOut(const TextBlock& block, std::vector<GlyphQuad>& out);
  // The width and height of the laid-out text, in layout units.
  glm::vec2 Measure(std::string_view text, float scale, float wrapWidth = 0.f);

 private:
  struct Glyph {
    glm::vec2 inkMin{0.f}, inkMax{0.f};  // from the pen on the baseline, y up, atlas pixels
    glm::vec2 uvMin{0.f}, uvMax{0.f};
    float advance = 0.f;
  };
  struct Line {
    size_t begin, end;  // byte range of the text
    float width;        // atlas pixels
  };

  const Glyph& Find(uint32_t codepoint) const;
  void BreakLines(std::string_view text, float wrapWidthPx);

  int pixelSize_ = 1;
  float ascent_ = 0.f;
  float lineHeight_ = 1.f;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> rgba_;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  Glyph missing_;
  std::vector<Line> lines_;  // scratch of the last layout, kept to avoid allocating per frame
};

}  // namespace engine::gl
