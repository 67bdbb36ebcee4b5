/*
 * Two functions that leave all they are given unchanged; the casts to void only mark the
 * parameters as used.
 */
#include "app/registration.hpp"

#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_loader.hpp"

namespace app {

void RegisterAllTypes(engine::Registry& registry) { (void)registry; }

void InstallServices(engine::World& world, engine::SceneLoader& loader, const Options& options) {
  (void)world;
  (void)loader;
  (void)options;
}

}  // namespace app
