#pragma once
// The --dump-state file: the world as the run left it, for tests and bug reports.
#include <filesystem>

namespace engine {
class SettingsStore;
class World;
}  // namespace engine

namespace app {

// Writes the scene, the time, the coins, every setting and every object with its world pose
// and its components to `file` as JSON; throws std::runtime_error naming the file when it
// cannot be written.
void WriteStateDump(const engine::World& world, const engine::SettingsStore& settings,
                    const std::filesystem::path& file);

}  // namespace app
