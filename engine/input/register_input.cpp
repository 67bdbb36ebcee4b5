/*
 * Creates the world's InputSystem, adds it under FramePhase::Input and returns a reference to it.
 */
#include "engine/input/register_input.hpp"

#include "engine/input/input_system.hpp"

namespace engine {

InputSystem& InstallInput(World& world) {
  return world.AddSystem(FramePhase::Input, std::make_unique<InputSystem>(world));
}

}  // namespace engine
