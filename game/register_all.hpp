#pragma once
// The one place that knows every layer: their component types and their services.
#include <filesystem>

namespace engine {
class Registry;
class World;
}  // namespace engine

namespace game {

// Every component type and enumeration, the runtime's and the game's.
void RegisterAllTypes(engine::Registry& registry);
// Every runtime service, in frame order within each phase (input before UI, physics before effects).
void InstallServices(engine::World& world, const std::filesystem::path& assetsRoot);

}  // namespace game
