/*
 * Binds the agent type and installs the navigation system, joining by hand the agents that were
 * already active and enabled when the system was added.
 */
#include <memory>

#include "engine/navigation/nav_agent.hpp"
#include "engine/navigation/navigation_system.hpp"

namespace engine {

void RegisterNavigation(Registry& registry) { NavAgent::Bind(registry); }

NavigationSystem& InstallNavigation(World& world) {
  auto& system = world.AddSystem(FramePhase::Navigation, std::make_unique<NavigationSystem>(world));
  for (NavAgent* agent : world.FindComponents<NavAgent>())
    if (agent->IsActiveAndEnabled()) system.Join(*agent);
  return system;
}

}  // namespace engine
