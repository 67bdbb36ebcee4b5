#pragma once

namespace engine {

class Registry;
class UiSystem;
class World;

// Registers UiRect, GridLayout, TextLabel, Image and Button.
void RegisterUi(Registry& r);
// Adds the UiSystem to FramePhase::Input; InstallRender and InstallInput must come first.
UiSystem& InstallUi(World& world);

}  // namespace engine
