/*
 * Gathers the set-up of the separate layers into two calls. RegisterAllTypes fills a registry with
 * the engine's types and then the game's, while InstallServices adds the runtime services to a
 * world.
 */
#include "game/register_all.hpp"

#include "engine/animation/register_animation.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/register_effects.hpp"
#include "engine/input/register_input.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/register_render.hpp"
#include "engine/scene/registry.hpp"
#include "engine/ui/register_ui.hpp"
#include "game/register_game.hpp"

namespace game {

void RegisterAllTypes(engine::Registry& registry) {
  engine::RegisterPhysics(registry);
  engine::RegisterNavigation(registry);
  engine::RegisterAnimation(registry);
  engine::RegisterEffects(registry);
  engine::RegisterRender(registry);
  engine::RegisterUi(registry);
  game::RegisterGame(registry);
}

// The order of these calls is the order the services run in within a phase, so moving a line can
// change which results a service sees in the same frame.
void InstallServices(engine::World& world, const std::filesystem::path& assetsRoot) {
  engine::InstallInput(world);
  engine::InstallRender(world, assetsRoot);
  engine::InstallUi(world);
  engine::InstallPhysics(world);
  engine::InstallEffects(world);
  engine::InstallNavigation(world);
  engine::InstallAnimation(world, assetsRoot);
}

}  // namespace game
