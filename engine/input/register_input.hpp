#pragma once

namespace engine {

class InputSystem;
class World;

// Adds the InputSystem as the first system of FramePhase::Input (install it before any
// other input-phase system, such as the UI's). The input layer has no scene components.
InputSystem& InstallInput(World& world);

}  // namespace engine
