#pragma once
// SDL for a windowed run. Made before everything that uses SDL (the sound, the window), it
// ends last: SDL_Quit runs once they have all let go of it.
#include <SDL.h>

#include <filesystem>

#include "app/window_module.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/effects_system.hpp"
#include "engine/effects/sdl_sound/sdl_sound_backend.hpp"

namespace app {

class SdlLifetime final : public ModuleObject {
 public:
  SdlLifetime() = default;
  ~SdlLifetime() override { SDL_Quit(); }
  SdlLifetime(const SdlLifetime&) = delete;
  SdlLifetime& operator=(const SdlLifetime&) = delete;
};

// The game's sounds through the audio device while it lives, silence again after (headless runs
// stay silent throughout). Made before the first scene loads, so that sounds played on load are heard.
class WindowSound final : public ModuleObject {
 public:
  // The game's sounds are the recipes of assets/sounds.json; a bad file throws a SceneError.
  WindowSound(engine::World& world, const std::filesystem::path& assetsRoot)
      : effects_(world.FindSystem<engine::EffectsSystem>()) {
    if (effects_ == nullptr) return;
    const engine::SoundBook sounds = engine::LoadSoundBook(assetsRoot / "sounds.json", "assets/sounds.json");
    effects_->SetSoundBackend(std::make_unique<engine::SdlSoundBackend>(sounds));
  }
  ~WindowSound() override {
    if (effects_ != nullptr) effects_->SetSoundBackend(std::make_unique<engine::SilentSoundBackend>());
  }
  WindowSound(const WindowSound&) = delete;
  WindowSound& operator=(const WindowSound&) = delete;

 private:
  engine::EffectsSystem* effects_;
};

}  // namespace app
