/*
 * Rasterises a fixed set of characters into one RGBA image and turns UTF-8 text into textured
 * quads. Load renders the glyphs with SDL_ttf, trims them to their ink, packs them into rows and
 * keeps their metrics in pixels at the loaded size, so it has to succeed before any text is laid
 * out. BreakLines works in those unscaled pixels, while LayOut and Measure apply the scale. Both
 * refill the shared lines_ on every call, so its contents last only until the next one.
 */
#include "engine/render/gl/font_atlas.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace engine::gl {
namespace {

constexpr int kAtlasWidth = 1024;
// Room between glyphs so that the smaller mipmap levels do not bleed neighbours together.
constexpr int kGlyphPadding = 4;
constexpr uint32_t kReplacement = 0xFFFD;

// Latin, Latin-1, Cyrillic and the punctuation and symbols game text commonly uses.
std::vector<uint32_t> AtlasCodepoints() {
  std::vector<uint32_t> codepoints;
  auto addRange = [&](uint32_t first, uint32_t last) {
    for (uint32_t c = first; c <= last; ++c) codepoints.push_back(c);
  };
  addRange(0x20, 0x7E);
  addRange(0xA0, 0xFF);
  addRange(0x400, 0x45F);
  addRange(0x2190, 0x2193);
  for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2605u}) {
    codepoints.push_back(c);
  }
  return codepoints;
}

// Decodes the UTF-8 sequence at i and moves i past it; i must be below text.size(). At least one
// byte is consumed, so callers' loops always advance.
uint32_t NextCodepoint(std::string_view text, size_t& i) {
  const auto lead = static_cast<uint8_t>(text[i++]);
  int extra = 0;
  uint32_t codepoint = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    codepoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    codepoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    codepoint = lead & 0x07;
  } else {
    return kReplacement;
  }
  for (; extra > 0; --extra) {
    // The byte that breaks a sequence is not consumed, so a newline after a truncated character
    // still ends the line.
    if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) return kReplacement;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    codepoint = (codepoint << 6) | (static_cast<uint8_t>(text[i++]) & 0x3F);
  }
  return codepoint;
}

// The share of a line's spare width placed to its left; the default covers the left alignments.
float HorizontalFactor(TextAlign align) {
  switch (align) {
    case TextAlign::UpperCenter:
    case TextAlign::MiddleCenter:
    case TextAlign::LowerCenter:
      return 0.5f;
    case TextAlign::UpperRight:
    case TextAlign::MiddleRight:
    case TextAlign::LowerRight:
      return 1.f;
    default:
      return 0.f;
  }
}

// 0 puts the block at the bottom of the box, 1 at the top.
float VerticalFactor(TextAlign align) {
  switch (align) {
    case TextAlign::UpperLeft:
    case TextAlign::UpperCenter:
    case TextAlign::UpperRight:
      return 1.f;
    case TextAlign::MiddleLeft:
    case TextAlign::MiddleCenter:
    case TextAlign::MiddleRight:
      return 0.5f;
    default:
      return 0.f;
  }
}

// A rendered glyph's inked rectangle within its SDL surface.
struct InkBox {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; empty when x1 < x0
  bool empty() const { return x1 < x0; }
};

InkBox FindInk(const SDL_Surface& surface) {
  // Starts inverted so the first inked pixel sets all four edges; a surface with no ink keeps x1
  // at -1 and counts as empty.
  InkBox box{surface.w, surface.h, -1, -1};
  for (int y = 0; y < surface.h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface.pixels) + y * surface.pitch);
    for (int x = 0; x < surface.w; ++x) {
      if ((row[x] >> 24) == 0) continue;
      box.x0 = std::min(box.x0, x);
      box.x1 = std::max(box.x1, x);
      box.y0 = std::min(box.y0, y);
      box.y1 = std::max(box.y1, y);
    }
  }
  return box;
}

// Holds a glyph between rendering and copying. The surface is owned here and must be freed by
// Load's final loop, inked or not.
struct RenderedGlyph {
  uint32_t codepoint;
  SDL_Surface* surface;  // ARGB8888, as SDL_ttf renders blended glyphs
  InkBox ink;
  int minX;
  int advance;
  int atlasX = 0, atlasY = 0;
};

}  // namespace

bool FontAtlas::Load(const std::string& fontPath, int pixelSize, std::string& error) {
  if (TTF_Init() != 0) {
    error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
    return false;
  }
  TTF_Font* font = TTF_OpenFont(fontPath.c_str(), pixelSize);
  if (font == nullptr) {
    error = "cannot open font " + fontPath + ": " + TTF_GetError();
    // SDL_ttf counts its initialisations, so each successful TTF_Init needs a matching TTF_Quit,
    // on this path as well.
    TTF_Quit();
    return false;
  }
  pixelSize_ = pixelSize;
  ascent_ = static_cast<float>(TTF_FontAscent(font));
  lineHeight_ = static_cast<float>(TTF_FontLineSkip(font));

  std::vector<RenderedGlyph> rendered;
  const SDL_Color white{255, 255, 255, 255};
  for (uint32_t codepoint : AtlasCodepoints()) {
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    // A character the font lacks gets no entry, so Find later returns missing_ for it.
    if (!TTF_GlyphIsProvided32(font, codepoint) ||
        TTF_GlyphMetrics32(font, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) {
      continue;
    }
    SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, codepoint, white);
    if (surface == nullptr) continue;
    rendered.push_back({codepoint, surface, FindInk(*surface), minX, advance});
  }
  TTF_CloseFont(font);
  TTF_Quit();

  // Shelf packing, in codepoint order.
  int x = kGlyphPadding, y = kGlyphPadding, shelfHeight = 0;
  for (RenderedGlyph& glyph : rendered) {
    if (glyph.ink.empty()) continue;
    const int w = glyph.ink.x1 - glyph.ink.x0 + 1;
    const int h = glyph.ink.y1 - glyph.ink.y0 + 1;
    // Starts a new shelf when the glyph and its right padding do not fit: at x = 1000 a 30-pixel
    // glyph would need 1034 of 1024. The new shelf begins below the tallest glyph of the old one.
    if (x + w + kGlyphPadding > kAtlasWidth) {
      x = kGlyphPadding;
      y += shelfHeight + kGlyphPadding;
      shelfHeight = 0;
    }
    glyph.atlasX = x;
    glyph.atlasY = y;
    x += w + kGlyphPadding;
    shelfHeight = std::max(shelfHeight, h);
  }
  width_ = kAtlasWidth;
  // The width is fixed and the height is whatever the shelves used, so UVs can only be computed
  // after packing is complete.
  height_ = y + shelfHeight + kGlyphPadding;
  rgba_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  // Transparent texels are white too, so filtering at a glyph's edge blends only alpha and does
  // not darken its colour.
  for (size_t i = 0; i < rgba_.size(); i += 4) rgba_[i] = rgba_[i + 1] = rgba_[i + 2] = 255;

  glyphs_.clear();
  for (const RenderedGlyph& r : rendered) {
    Glyph glyph;
    glyph.advance = static_cast<float>(r.advance);
    if (!r.ink.empty()) {
      const int w = r.ink.x1 - r.ink.x0 + 1;
      const int h = r.ink.y1 - r.ink.y0 + 1;
      for (int row = 0; row < h; ++row) {
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.surface->pixels) +
                                                            (r.ink.y0 + row) * r.surface->pitch);
        uint8_t* dst = &rgba_[(static_cast<size_t>(r.atlasY + row) * width_ + r.atlasX) * 4];
        for (int col = 0; col < w; ++col) dst[col * 4 + 3] = static_cast<uint8_t>(src[r.ink.x0 + col] >> 24);
      }
      // The surface's left edge is at the pen, or at the glyph's left bearing when that is
      // negative; its top row is the ascent line.
      const float surfaceLeft = static_cast<float>(std::min(0, r.minX));
      // Ink is relative to the pen on the baseline with y upwards, while surface rows run
      // downwards. With an ascent of 30, ink rows 10 to 29 span y 0 to 20. For the same reason
      // uvMin.y belongs to the top edge, inkMax.y.
      glyph.inkMin = {surfaceLeft + r.ink.x0, ascent_ - static_cast<float>(r.ink.y1 + 1)};
      glyph.inkMax = {surfaceLeft + r.ink.x1 + 1, ascent_ - static_cast<float>(r.ink.y0)};
      glyph.uvMin = {static_cast<float>(r.atlasX) / width_, static_cast<float>(r.atlasY) / height_};
      glyph.uvMax = {static_cast<float>(r.atlasX + w) / width_, static_cast<float>(r.atlasY + h) / height_};
    }
    // Glyphs without ink, such as the space, are stored as well because their advance still moves
    // the pen.
    glyphs_[r.codepoint] = glyph;
    SDL_FreeSurface(r.surface);
  }
  const auto question = glyphs_.find('?');
  missing_ = question != glyphs_.end() ? question->second : Glyph{};
  return true;
}

const FontAtlas::Glyph& FontAtlas::Find(uint32_t codepoint) const {
  const auto found = glyphs_.find(codepoint);
  return found != glyphs_.end() ? found->second : missing_;
}

// Fills lines_ with half-open byte ranges and their unscaled widths. A wrap width of 0 or less
// breaks only at newlines, and even empty text yields one line.
void FontAtlas::BreakLines(std::string_view text, float wrapWidthPx) {
  lines_.clear();
  size_t lineBegin = 0;
  float width = 0.f;
  // The last space on the line: where it starts and the line's width before it.
  size_t spaceAt = std::string_view::npos;
  float widthBeforeSpace = 0.f;
  size_t i = 0;
  while (i < text.size()) {
    const size_t at = i;
    const uint32_t codepoint = NextCodepoint(text, i);
    if (codepoint == '\n') {
      lines_.push_back({lineBegin, at, width});
      lineBegin = i;
      width = 0.f;
      spaceAt = std::string_view::npos;
      continue;
    }
    const float advance = Find(codepoint).advance;
    // A word with no space before it on the line overflows rather than being split, and a space
    // itself never triggers a wrap.
    if (wrapWidthPx > 0.f && width + advance > wrapWidthPx && spaceAt != std::string_view::npos && codepoint != ' ') {
      lines_.push_back({lineBegin, spaceAt, widthBeforeSpace});
      lineBegin = spaceAt + 1;
      // What remains is the width of the word carried over. With advances of 10 and a wrap width
      // of 50, "abc def" breaks at the "e": the first line is 30 wide, and 50 - (30 + 10) leaves
      // 10 for the "d".
      width -= widthBeforeSpace + Find(' ').advance;
      spaceAt = std::string_view::npos;
    }
    if (codepoint == ' ') {
      spaceAt = at;
      widthBeforeSpace = width;
    }
    width += advance;
  }
  lines_.push_back({lineBegin, text.size(), width});
}

// Appends to out without clearing it, so several blocks can share one list.
void FontAtlas::LayOut(const TextBlock& block, std::vector<GlyphQuad>& out) {
  // The box width is divided by the scale because BreakLines compares it with unscaled advances.
  BreakLines(block.text, block.wrap ? block.size.x / block.scale : 0.f);
  const float lineHeight = lineHeight_ * block.scale;
  const float blockHeight = lineHeight * static_cast<float>(lines_.size());
  const float vertical = VerticalFactor(block.align);
  // For a box from y 0 to 100 and a block 40 high, the top lands at 100, 70 or 40 for upper,
  // middle and lower alignment.
  const float top = block.origin.y + block.size.y * vertical + blockHeight * (1.f - vertical);
  const float horizontal = HorizontalFactor(block.align);

  for (size_t index = 0; index < lines_.size(); ++index) {
    const Line& line = lines_[index];
    const float baseline = top - ascent_ * block.scale - lineHeight * static_cast<float>(index);
    // A line wider than its box has negative spare width, so centred text overhangs both sides
    // equally.
    float pen = block.origin.x + (block.size.x - line.width * block.scale) * horizontal;
    size_t i = line.begin;
    while (i < line.end) {
      const Glyph& glyph = Find(NextCodepoint(block.text, i));
      if (glyph.inkMax.x > glyph.inkMin.x) {
        const glm::vec2 pen2{pen, baseline};
        out.push_back({pen2 + glyph.inkMin * block.scale, pen2 + glyph.inkMax * block.scale, glyph.uvMin, glyph.uvMax});
      }
      pen += glyph.advance * block.scale;
    }
  }
}

// The height counts full line skips, so empty text still measures one line high.
glm::vec2 FontAtlas::Measure(std::string_view text, float scale, float wrapWidth) {
  BreakLines(text, wrapWidth / scale);
  float widest = 0.f;
  for (const Line& line : lines_) widest = std::max(widest, line.width);
  return glm::vec2{widest, lineHeight_ * static_cast<float>(lines_.size())} * scale;
}

}  // namespace engine::gl
