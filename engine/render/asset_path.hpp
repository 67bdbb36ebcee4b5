#pragma once
#include <filesystem>
#include <string>

namespace engine {

// "assets/materials/Glow.json": a path under the assets folder as error messages show it.
inline std::string AssetDisplayName(const std::filesystem::path& assetsRoot, const std::filesystem::path& relative) {
  std::filesystem::path root = assetsRoot.filename().empty() ? assetsRoot.parent_path() : assetsRoot;
  return (root.filename() / relative).generic_string();
}

}  // namespace engine
