#pragma once
// The one place that knows every layer: their component types and their services.
#include "app/options.hpp"

namespace engine {
class Registry;
class World;
class SceneLoader;
}  // namespace engine

namespace app {

void RegisterAllTypes(engine::Registry& registry);
void InstallServices(engine::World& world, engine::SceneLoader& loader, const Options& options);

}  // namespace app
