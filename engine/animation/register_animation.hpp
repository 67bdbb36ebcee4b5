#pragma once
#include <filesystem>

namespace engine {

class Registry;
class World;
class AnimationSystem;

// Animator and ClipPlayer.
void RegisterAnimation(Registry& r);
// The animation service; `assetsRoot` holds animators/ (controllers).
AnimationSystem& InstallAnimation(World& world, std::filesystem::path assetsRoot);

}  // namespace engine
