/*
 * Runs a capture in two stages joined by the scheduler. OnTriggerEnter checks the visitor, takes
 * its control away, records it in _capture and schedules Complete, which later makes the handover
 * in a fixed order. _captureDisposable doubles as the marker that a capture has begun, while
 * _allowed is a separate switch set through the control methods. A missing camera or move hint, or
 * an effect that can't be created, is logged and the capture goes on.
 */
#include "game/gameplay/capture_object.hpp"

#include <stdexcept>
#include <string>

#include "engine/animation/animator.hpp"
#include "engine/core/quote.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/registry.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/level_scripts/level_script.hpp"
#include "game/ui/ui_move_locator.hpp"

namespace Gameplay {

void CaptureObject::Bind(engine::Registry& r) {
  r.Type<CaptureObject>()
      .Field("enableOnCapture", &CaptureObject::enableOnCapture)
      .Field("disableOnCapture", &CaptureObject::disableOnCapture)
      .Field("controlComponents", &CaptureObject::controlComponents)
      .Field("objectMarker", &CaptureObject::objectMarker)
      .Field("onCapture", &CaptureObject::onCapture)
      .Field("changeTagOnCapture", &CaptureObject::changeTagOnCapture)
      .Field("setThisCameraTarget", &CaptureObject::setThisCameraTarget)
      .Field("useCaptureParticles", &CaptureObject::useCaptureParticles)
      .Field("showMoveScreen", &CaptureObject::showMoveScreen)
      .Method("LoseControl", &CaptureObject::LoseControl)
      .Method("LoseControlSilent", &CaptureObject::LoseControlSilent)
      .Method("EnableControl", &CaptureObject::EnableControl)
      .Method("TeleportHere", &CaptureObject::TeleportHere);
}

// ---- control

void CaptureObject::LoseControl() {
  LoseControlSilent();
  if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger(AnimatorConstants::Capture);
}

// A capture checks _allowed only on entry, so losing control during the delay doesn't cancel a
// Complete that is already scheduled.
void CaptureObject::LoseControlSilent() {
  _allowed = false;
  LevelScripts::SetEnabled(controlComponents, false);
}

// Restores control but leaves _captureDisposable alone, so a body once captured stays closed to
// another capture.
void CaptureObject::EnableControl() {
  _allowed = true;
  LevelScripts::SetEnabled(controlComponents, true);
}

void CaptureObject::TeleportHere(engine::Transform* tr) {
  if (!tr) return;
  // Not the cached transform: a level script may move a body that has never been shown.
  object().transform().SetPosition(tr->position());
}

// ---- capture

void CaptureObject::OnTriggerEnter(engine::Collider& other) {
  // A filled _captureDisposable also turns away a second entry during the half-second wait, which
  // would otherwise schedule Complete twice.
  if (_captureDisposable.HasValue() || !_allowed || !other.object().CompareTag("Player")) return;
  if (auto* old = other.object().GetComponent<CaptureObject>()) old->LoseControl();
  _capture.other = &other.object();
  if (useCaptureParticles) StartEffect();
  engine::Scheduler& scheduler = world().scheduler();
  _captureDisposable = scheduler.After(kCaptureDelay, this, [this] { Complete(); });
  // Counted from the entry, not from completion: the pull ends at 2.0 s, which is 1.5 s after
  // Complete is due at 0.5 s.
  scheduler.After(kEffectTrailTime, this, [this] { _capture.effectPull.Stop(); });
}

void CaptureObject::StartEffect() {
  engine::Object* effect = nullptr;
  try {
    effect = &world().Instantiate(kEffectTemplate, transform->position());
  } catch (const std::runtime_error& e) {  // no object factory, or a bad template
    // Returns before effectPull is assigned, so the capture proceeds with no effect to pull.
    return LogSkipped(std::string("the capture effect (") + e.what() + ")");
  }
  _capture.effectPull = LevelScripts::GlideTo(*this, effect->transform(), *transform, kEffectPull);
}

void CaptureObject::Complete() {
  SwitchComponents();
  if (engine::Object* marker = objectMarker.Get()) marker->SetActive(false);
  // The old body is hidden before this one takes the "Player" tag, so the two aren't active under
  // that tag together.
  if (engine::Object* old = _capture.other.Get()) old->SetActive(false);
  if (changeTagOnCapture) object().SetTag("Player");
  if (setThisCameraTarget) FollowWithCamera();
  if (showMoveScreen) ShowMoveHint();
  // Fired after the other handover steps, so its listeners find the components, tag and camera
  // target already switched.
  onCapture.Invoke();
  // Kept, though stopped: this body can never be captured again while the scene lives.
  _captureDisposable.Stop();
}

void CaptureObject::SwitchComponents() {
  LevelScripts::SetEnabled(enableOnCapture, true);
  LevelScripts::SetEnabled(disableOnCapture, false);
}

void CaptureObject::FollowWithCamera() {
  if (Cameras::SmoothFollow* camera = Cameras::SmoothFollow::instance.Get()) return camera->SetTarget(transform);
  LogSkipped("the camera target (the scene has no Cameras.SmoothFollow)");
}

void CaptureObject::ShowMoveHint() {
  if (Other::UiMoveLocator* hint = Other::UiMoveLocator::instance.Get()) return hint->Show();
  LogSkipped("the move hint (the scene has no Other.UiMoveLocator)");
}

void CaptureObject::LogSkipped(std::string_view what) {
  world().log().Error(std::string(kTypeName) + " on " + engine::Quote(object().id()) + ": capture goes on without " +
                      std::string(what));
}

}  // namespace Gameplay
