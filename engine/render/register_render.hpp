#pragma once
#include <filesystem>

namespace engine {

class Registry;
class RenderSystem;
class World;

// Registers Camera, MeshRenderer, LineRenderer and Text3D with their enumerations.
void RegisterRender(Registry& r);
// Adds the RenderSystem (screen, textures, materials); `assetsRoot` holds materials/ and
// textures/. Install it before the UI.
RenderSystem& InstallRender(World& world, const std::filesystem::path& assetsRoot);

}  // namespace engine
