#include "engine/render/gl/png_file.hpp"

#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine::gl {

bool WritePng(const std::string& path, int widthPx, int heightPx, const std::vector<uint8_t>& rgba,
              std::string& error) {
  const size_t expected = widthPx > 0 && heightPx > 0 ? static_cast<size_t>(widthPx) * heightPx * 4 : 0;
  if (expected == 0 || rgba.size() != expected) {
    error = "cannot write " + path + ": " + std::to_string(rgba.size()) + " bytes of pixels do not make a " +
            std::to_string(widthPx) + " x " + std::to_string(heightPx) + " RGBA image";
    return false;
  }
  // Open the file here rather than in stb so a failure can say why.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const int stride = widthPx * 4;
  const uint8_t* lastRow = rgba.data() + static_cast<size_t>(heightPx - 1) * stride;
  auto append = [](void* context, void* data, int size) {
    std::fwrite(data, 1, static_cast<size_t>(size), static_cast<std::FILE*>(context));
  };
  // A negative stride walks the bottom-up rows from the top of the picture down.
  const int encoded = stbi_write_png_to_func(append, file, widthPx, heightPx, 4, lastRow, -stride);
  const bool written = std::ferror(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (encoded == 0 || !written || !closed) {
    error = "cannot write " + path + ": " + (encoded == 0 ? "PNG encoding failed" : std::strerror(errno));
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace engine::gl
