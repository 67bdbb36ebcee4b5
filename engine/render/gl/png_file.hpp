#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine::gl {

// Writes RGBA pixels whose rows run from the bottom up (as Renderer::ReadPixels gives them)
// as a PNG the right way up. False with `error` naming the file and the reason.
bool WritePng(const std::string& path, int widthPx, int heightPx, const std::vector<uint8_t>& rgba, std::string& error);

}  // namespace engine::gl
