#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Pixels of an image asset, with no GPU objects (the GL renderer uploads them).
// RGBA, 8 bits a channel, rows from the top of the image down, as in the file.
// Textures never change once loaded: `id` (unique within its TextureLibrary) is a stable
// key for an uploaded copy.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint64_t id = 0;

  // The four channels of pixel (x, y), y counted from the top.
  const uint8_t* PixelAt(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

}  // namespace engine
