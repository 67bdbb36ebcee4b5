#pragma once
#include <string_view>
#include <vector>

#include "engine/core/event_hook.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scheduler.hpp"
#include "game/movement/mono_cache.hpp"

namespace engine {
class Collider;
class Registry;
}  // namespace engine

namespace Gameplay {

// A capturable body (the spirit included). When the body tagged "Player" enters its
// trigger volume, that body loses control at once; half a second later control passes
// here: components switch, the old body hides, this one becomes the "Player", the camera
// and the move hint follow, and onCapture fires. One capture per body per scene.
class CaptureObject final : public Movement::MonoCache {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.CaptureObject";
  static void Bind(engine::Registry& r);

  static constexpr double kCaptureDelay = 0.5;
  // How long the capture effect trails this body, and how fast it closes in (per second).
  static constexpr double kEffectTrailTime = 2.0;
  static constexpr float kEffectPull = 3.f;
  static constexpr std::string_view kEffectTemplate = "CaptureParticle";

  // Stops responding and plays Capture (if the body has an animator).
  void LoseControl();
  void LoseControlSilent();
  void EnableControl();
  // Moves this body to `tr`'s position; its rotation stays.
  void TeleportHere(engine::Transform* tr);

  bool allowed() const { return _allowed; }
  // A capture of this body has started (or finished): it cannot be captured again.
  bool captureStarted() const { return _captureDisposable.HasValue(); }

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  struct CaptureRecord {
    engine::Ref<engine::Object> other;  // the body that came in
    engine::Subscription effectPull;    // the effect trailing this body
  };

  void StartEffect();
  void Complete();
  void SwitchComponents();
  void FollowWithCamera();
  void ShowMoveHint();
  void LogSkipped(std::string_view what);

  std::vector<engine::Ref<engine::Component>> enableOnCapture;
  std::vector<engine::Ref<engine::Component>> disableOnCapture;
  std::vector<engine::Ref<engine::Component>> controlComponents;
  engine::Ref<engine::Object> objectMarker;
  engine::EventHook onCapture;
  bool _allowed = true;
  engine::Subscription _captureDisposable;
  bool changeTagOnCapture = true;
  bool setThisCameraTarget = true;
  bool useCaptureParticles = false;
  bool showMoveScreen = true;

  CaptureRecord _capture;
};

}  // namespace Gameplay
