/*
 * Finds a world's RenderSystem, turning a missing one into an exception so callers need no null
 * check.
 */
#include "engine/render/render_system.hpp"

#include <stdexcept>

namespace engine {

RenderSystem& RenderSystem::Of(const World& world) {
  RenderSystem* system = world.FindSystem<RenderSystem>();
  if (!system) throw std::logic_error("this world has no RenderSystem: call engine::InstallRender first");
  return *system;
}

}  // namespace engine
