#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>

#include "engine/render/gl/frame_desc.hpp"

namespace engine::gl {

// Creates an RGBA texture (mipmapped, repeating) from pixels in rows from the top down.
GLuint CreateTexture(int width, int height, const uint8_t* rgba);

// GL copies of the frame's images, uploaded on first use and again when their version changes.
class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // 0 for an image with no pixels.
  GLuint Get(const TextureImage& image);
  void Drop(uint64_t id);
  void Clear();

 private:
  struct Entry {
    GLuint texture;
    uint32_t version;
  };
  std::unordered_map<uint64_t, Entry> entries_;
};

}  // namespace engine::gl
