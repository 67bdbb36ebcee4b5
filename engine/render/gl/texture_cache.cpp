/*
 * Uploads images to GL textures and keeps one per image id. Get compares the stored version with
 * the image's and uploads again only when they differ. The cache owns its textures, so callers
 * must not delete them, and it must be cleared or destroyed while the GL context is still current.
 */
#include "engine/render/gl/texture_cache.hpp"

namespace engine::gl {

GLuint CreateTexture(int width, int height, const uint8_t* rgba) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Rows are tightly packed. This setting belongs to the context and stays at 1 after the call.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Row 0 of the image lands at v = 0; every uv in the renderer is in image space (v down).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return texture;
}

TextureCache::~TextureCache() { Clear(); }

GLuint TextureCache::Get(const TextureImage& image) {
  if (image.rgba == nullptr || image.width <= 0 || image.height <= 0) return 0;
  auto found = entries_.find(image.id);
  if (found != entries_.end() && found->second.version == image.version) return found->second.texture;
  // The stale entry has to go first: emplace leaves an existing key alone, so the old version
  // would stay and the new texture would leak. Texture names handed out earlier for this id become
  // invalid here.
  Drop(image.id);
  const GLuint texture = CreateTexture(image.width, image.height, image.rgba);
  entries_.emplace(image.id, Entry{texture, image.version});
  return texture;
}

void TextureCache::Drop(uint64_t id) {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return;
  glDeleteTextures(1, &found->second.texture);
  entries_.erase(found);
}

void TextureCache::Clear() {
  for (auto& [id, entry] : entries_) glDeleteTextures(1, &entry.texture);
  entries_.clear();
}

}  // namespace engine::gl
