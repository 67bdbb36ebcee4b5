#include "engine/animation/register_animation.hpp"

#include "engine/animation/animation_system.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/clip_player.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

void RegisterAnimation(Registry& r) {
  Animator::Bind(r);
  ClipPlayer::Bind(r);
}

AnimationSystem& InstallAnimation(World& world, std::filesystem::path assetsRoot) {
  // Its work happens in the animators' LateUpdate; the phase only orders a Step it does not use.
  return world.AddSystem(FramePhase::Navigation, std::make_unique<AnimationSystem>(std::move(assetsRoot)));
}

}  // namespace engine
