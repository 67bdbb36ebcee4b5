/*
 * Produces textures from names: a few patterns are computed from the name itself, and other names
 * are read as PNG files. Get returns the stored texture or calls Load, which splits the name at
 * its colons and picks a generator by the first part. The generators share Filled for writing
 * pixels and BadName for refusing malformed arguments. Results are shared and constant, so one
 * texture can serve many materials.
 */
#include "engine/render/texture_library.hpp"

#include <stb_image.h>

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "engine/render/asset_path.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

namespace {

using Rgba = std::array<uint8_t, 4>;
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kGrey{160, 160, 160, 255};
// Transparent but still white, so linear filtering between a stripe and a gap fades the alpha
// without darkening the edge.
constexpr Rgba kClear{255, 255, 255, 0};

// Returns at least one part, so parts[0] is always valid: "stripes:4:0.5" gives three parts, and
// "checker:" gives "checker" and an empty one. The views point into the caller's text, which must
// outlive them.
std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t colon; (colon = text.find(':', start)) != std::string_view::npos; start = colon + 1)
    parts.push_back(text.substr(start, colon - start));
  parts.push_back(text.substr(start));
  return parts;
}

[[noreturn]] void BadName(std::string_view name, std::string_view expected) {
  throw SceneError("texture \"" + std::string(name) + "\": " + std::string(expected));
}

template <class T>
T Number(std::string_view text, std::string_view name, std::string_view expected) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "8x" is refused as well as an empty argument.
  if (ec != std::errc() || end != text.data() + text.size()) BadName(name, expected);
  return value;
}

Texture Filled(std::string name, int width, int height, auto colourAt) {
  Texture t{std::move(name), width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Rgba c = colourAt(x, y);
      // Four bytes per pixel, row by row: in an image 4 wide, pixel (2, 1) starts at byte (1 * 4 +
      // 2) * 4 = 24.
      std::copy(c.begin(), c.end(), t.rgba.begin() + (static_cast<size_t>(y) * width + x) * 4);
    }
  return t;
}

Texture Solid(const std::string& name, std::string_view hex) {
  constexpr std::string_view kExpected = "expected solid:RRGGBB or solid:RRGGBBAA (hex)";
  if (hex.size() != 6 && hex.size() != 8) BadName(name, kExpected);
  // Starting from opaque white leaves alpha at 255 when only six digits are given: "ff8000"
  // becomes 255, 128, 0, 255.
  Rgba c = kWhite;
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, value, 16);
    // from_chars stops quietly at the first bad character, so "fg" would pass as 15 without the
    // check on end.
    if (ec != std::errc() || end != hex.data() + 2 * i + 2) BadName(name, kExpected);
    c[i] = static_cast<uint8_t>(value);
  }
  return Filled(name, 4, 4, [&](int, int) { return c; });
}

Texture Checker(const std::string& name, const std::vector<std::string_view>& args) {
  constexpr std::string_view kExpected = "expected checker or checker:N with N from 1 to 64";
  int cells = args.size() > 1 ? Number<int>(args[1], name, kExpected) : 8;
  if (args.size() > 2 || cells < 1 || cells > 64) BadName(name, kExpected);
  constexpr int kSize = 64;
  return Filled(name, kSize, kSize,
                [&](int x, int y) { return ((x * cells / kSize) + (y * cells / kSize)) % 2 == 0 ? kWhite : kGrey; });
}

Texture Stripes(const std::string& name, const std::vector<std::string_view>& args) {
  constexpr std::string_view kExpected =
      "expected stripes, stripes:N or stripes:N:P with N from 1 to 32, P from 0 to 1";
  int count = args.size() > 1 ? Number<int>(args[1], name, kExpected) : 4;
  float phase = args.size() > 2 ? Number<float>(args[2], name, kExpected) : 0.f;
  if (args.size() > 3 || count < 1 || count > 32 || phase < 0.f || phase > 1.f) BadName(name, kExpected);
  constexpr int kWidth = 64, kHeight = 16;
  return Filled(name, kWidth, kHeight, [&](int x, int) {
    // The fraction of period decides the colour: with 4 stripes and no phase, x = 0 to 7 is white
    // and 8 to 15 clear. Phase 0.25 moves this 4 pixels right. At x = 0 period is then -0.25, and
    // floor, unlike truncation, still gives a fraction in range, 0.75.
    float period = static_cast<float>(x) / kWidth * count - phase;
    return period - std::floor(period) < 0.5f ? kWhite : kClear;
  });
}

}  // namespace

std::shared_ptr<const Texture> TextureLibrary::Get(std::string_view name) {
  auto it = loaded_.find(name);
  if (it != loaded_.end()) return it->second;
  Texture loaded = Load(std::string(name));
  // The id is taken only after Load succeeds and before the texture becomes const, so a failed
  // name uses up no id and is not remembered.
  loaded.id = ++lastId_;
  auto texture = std::make_shared<const Texture>(std::move(loaded));
  loaded_.emplace(std::string(name), texture);
  return texture;
}

Texture TextureLibrary::Load(const std::string& name) const {
  if (name.empty()) throw SceneError("texture: expected a texture name, got \"\"");
  if (name == "white") return Solid(name, "ffffff");
  std::vector<std::string_view> parts = Split(name);
  // A wrong number of parts is passed on as an empty colour, which Solid refuses by its length, so
  // "solid" and "solid:ff:00" get the same message.
  if (parts[0] == "solid") return Solid(name, parts.size() == 2 ? parts[1] : std::string_view());
  if (parts[0] == "checker") return Checker(name, parts);
  if (parts[0] == "stripes") return Stripes(name, parts);
  // File names come last, so a PNG called "checker" or "white" cannot be reached by that name.
  return LoadPng(name);
}

Texture TextureLibrary::LoadPng(const std::string& name) const {
  std::filesystem::path relative = std::filesystem::path("textures") / (name + ".png");
  std::string display = AssetDisplayName(assetsRoot_, relative);
  std::filesystem::path file = assetsRoot_ / relative;
  if (!std::filesystem::exists(file)) throw SceneError(display + ": no such texture file");
  int width = 0, height = 0, channels = 0;
  // The final 4 makes stb_image convert to RGBA whatever the file holds; channels receives the
  // file's own count and is not used.
  stbi_uc* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
  if (!pixels) throw SceneError(display + ": cannot read PNG: " + stbi_failure_reason());
  Texture t{name, width, height, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(width) * height * 4)};
  // The pixels were copied into the vector, so stb_image's buffer can be released here.
  stbi_image_free(pixels);
  return t;
}

}  // namespace engine
