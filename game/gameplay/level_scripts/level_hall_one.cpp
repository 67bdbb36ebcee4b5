/*
 * Drives a level in three stages, each begun by a hook that the scene calls by name. The two item
 * captures set flags, and their delayed steps either give the spirit back or, with both flags set,
 * run the door sequence that reveals the fan marker. CaptureFan moves the spirit to the teleport
 * point while the camera glides there in two legs. CaptureFrontMan plays the shooting on timers,
 * then hands over to per-frame steps that push the front man to the fan and let him fall. The
 * follow camera is switched off whenever a glide moves the view.
 */
#include "game/gameplay/level_scripts/level_hall_one.hpp"

#include "engine/animation/clip_player.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/effects/sound_source.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_system.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/capture_object.hpp"
#include "game/gameplay/set_animation_trigger.hpp"

namespace Gameplay::LevelScripts {

void LevelHallOne::Bind(engine::Registry& r) {
  r.Type<LevelHallOne>()
      .Required("leftItem", &LevelHallOne::leftItem)
      .Required("rightItem", &LevelHallOne::rightItem)
      .Required("leftButton", &LevelHallOne::leftButton)
      .Required("rightButton", &LevelHallOne::rightButton)
      .Required("buttonMaterial", &LevelHallOne::buttonMaterial)
      .Field("doors", &LevelHallOne::doors)
      .Required("soldierOne", &LevelHallOne::soldierOne)
      .Required("secretFloor", &LevelHallOne::secretFloor)
      .Required("teleport", &LevelHallOne::teleport)
      .Required("frontMan", &LevelHallOne::frontMan)
      .Required("fanMarker", &LevelHallOne::fanMarker)
      .Required("frontManMarker", &LevelHallOne::frontManMarker)
      .Required("frontManCamPos", &LevelHallOne::frontManCamPos)
      .Field("frontManBullets", &LevelHallOne::frontManBullets)
      .Required("lastSoldier", &LevelHallOne::lastSoldier)
      .Required("prevSoldier", &LevelHallOne::prevSoldier)
      .Required("lastSoldierMarket", &LevelHallOne::lastSoldierMarket)
      .Required("prevSoldierMarket", &LevelHallOne::prevSoldierMarket)
      .Required("lastSoldierViewZone", &LevelHallOne::lastSoldierViewZone)
      .Required("prevSoldierViewZone", &LevelHallOne::prevSoldierViewZone)
      .Required("surv", &LevelHallOne::surv)
      .Required("fanArrowMarker", &LevelHallOne::fanArrowMarker)
      .Required("fan", &LevelHallOne::fan)
      .Required("spoke", &LevelHallOne::spoke)
      .Required("cam", &LevelHallOne::cam)
      .Required("winScreen", &LevelHallOne::winScreen)
      .Required("cameraTarget", &LevelHallOne::cameraTarget)
      .Required("cameraTargetCorner", &LevelHallOne::cameraTargetCorner)
      .Required("cameraTargetTp", &LevelHallOne::cameraTargetTp)
      .Method("CaptureLeft", &LevelHallOne::CaptureLeft)
      .Method("CaptureRight", &LevelHallOne::CaptureRight)
      .Method("CaptureFan", &LevelHallOne::CaptureFan)
      .Method("CaptureFrontMan", &LevelHallOne::CaptureFrontMan);
}

// A lit button whose material cannot load would fail mid-level: refuse the scene instead.
void LevelHallOne::Validate() const {
  // PlaceSpiritAtTeleport dereferences this component without a check.
  if (!spoke->GetComponent<CaptureObject>())
    throw engine::FieldError("spoke: the object has no Gameplay.CaptureObject");
  engine::RenderSystem* render = world().FindSystem<engine::RenderSystem>();
  if (!render) return;  // a world without rendering has no materials to check against
  try {
    render->materials().Get(buttonMaterial);
  } catch (const engine::SceneError& e) {
    // Rethrown as a FieldError so that the message names the field at fault as well as the
    // material problem.
    throw engine::FieldError(std::string("buttonMaterial: ") + e.what());
  }
}

void LevelHallOne::Start() {
  fanMarker->SetActive(false);
  frontManMarker->SetActive(false);
}

// The flag is set at once but read only when the button lights a second later. With the left item
// taken at 0 s and the right at 5 s, the step at 1 s finds one flag and releases the spirit, and
// the step at 6 s finds both and opens the doors.
void LevelHallOne::CaptureLeft() {
  leftItem->Play();
  _leftCapture = true;
  After(kButtonLightsAfter, [this] { LightButton(*leftButton); });
}

void LevelHallOne::CaptureRight() {
  rightItem->Play();
  _rightCapture = true;
  After(kButtonLightsAfter, [this] { LightButton(*rightButton); });
}

void LevelHallOne::LightButton(engine::MeshRenderer& button) {
  button.SetSharedMaterial(engine::RenderSystem::Of(world()).materials().Get(buttonMaterial));
  if (!CheckLeftRightCapture()) ReleaseSpirit(*spoke, *cam);
}

// More than a test: when both flags are set it also starts the door sequence. A true result tells
// LightButton not to release the spirit, because the last timer here does so at 3 s, after the
// glide has stopped and the follow camera is back on.
bool LevelHallOne::CheckLeftRightCapture() {
  if (!_leftCapture || !_rightCapture) return false;
  engine::Subscription glide = TakeCamera(*cameraTarget);
  for (const engine::Ref<engine::ClipPlayer>& door : doors)
    if (engine::ClipPlayer* clip = door.Get()) clip->Play();
  After(kSoldierOneDropsAfter, [this] {
    soldierOne->SetEnabled(false);
    secretFloor->Play();
  });
  After(kSoldierOneVanishesAfter, [this] {
    soldierOne->object().SetActive(false);
    AwardCoins(kSoldierOneCoins);
  });
  After(kDoorSequenceEndsAfter, [this, glide] {
    glide.Stop();
    cam->SetEnabled(true);
    ReleaseSpirit(*spoke, *cam);
    fanMarker->SetActive(true);
    fanArrowMarker->SetActive(true);
  });
  return true;
}

void LevelHallOne::CaptureFan() {
  world().scheduler().NextFrame(this, [this] { PlaceSpiritAtTeleport(); });
  // The handle is a member because the timer at 1.6 s must stop the glide that the timer at 0.9 s
  // started. A copy captured now would still refer to the corner glide. The second leg therefore
  // gets 0.7 s.
  _fanGlide = TakeCamera(*cameraTargetCorner);
  After(kCornerViewFor, [this] {
    _fanGlide.Stop();
    _fanGlide = GlideTo(*cam->transform, *cameraTargetTp, kCameraGlide);
  });
  After(kFanViewEndsAfter, [this] {
    _fanGlide.Stop();
    cam->SetEnabled(true);
  });
  frontManMarker->SetActive(true);
}

// The camera keeps its target: it picks the spirit up again once the glides are over.
void LevelHallOne::PlaceSpiritAtTeleport() {
  spoke->SetActive(true);
  spoke->GetComponent<CaptureObject>()->EnableControl();
  engine::Transform& spirit = spoke->transform();
  const engine::Vec3 at = teleport->position();
  const engine::Vec3 toFrontMan = frontMan->transform().position() - at;
  // The height difference is dropped so that the spirit stays upright: an offset of (3, 2, 4) to
  // the front man becomes the direction (3, 0, 4).
  spirit.SetPositionAndRotation(at, engine::LookRotation({toFrontMan.x, 0.f, toFrontMan.z}));
}

// All delays count from this call: shots at 1 s, both soldiers dying at 1.75 s for a single award
// of 200, and the push from 3.5 s. The push has no fixed length, as PushStep ends it by distance.
void LevelHallOne::CaptureFrontMan() {
  FireTrigger(*frontMan, AnimatorConstants::TwoPistolShootSide);
  engine::Subscription glide = TakeCamera(*frontManCamPos);
  After(kShotsAfter, [this] {
    for (const engine::Ref<engine::ParticleEmitter>& bullet : frontManBullets) {
      engine::ParticleEmitter* gun = bullet.Get();
      if (!gun) continue;
      Fire(*gun);
    }
  });
  // The camera stays put and off for the rest of the level.
  After(kSoldiersDieAfter, [this, glide] {
    glide.Stop();
    FireTrigger(*lastSoldier, AnimatorConstants::Dying);
    FireTrigger(*prevSoldier, AnimatorConstants::Dying);
    SetActive({lastSoldierMarket, prevSoldierMarket, lastSoldierViewZone, prevSoldierViewZone}, false);
    AwardCoins(kSoldiersCoins);
  });
  After(kSurvIdlesAfter, [this] { FireTrigger(*surv, AnimatorConstants::Idle); });
  After(kPushAfter, [this] {
    FireTrigger(*surv, AnimatorConstants::Push);
    EachFrameUntil([this] { return PushStep(); });
  });
  After(kFrontManIdlesAfter, [this] { FireTrigger(*frontMan, AnimatorConstants::Idle); });
}

// The follow camera stays off until a caller enables it again, and the caller must first stop the
// returned glide, or both would move the camera.
engine::Subscription LevelHallOne::TakeCamera(engine::Transform& viewpoint) {
  cam->SetEnabled(false);
  return GlideTo(*cam->transform, viewpoint, kCameraGlide);
}

bool LevelHallOne::PushStep() {
  engine::Transform& pushed = frontMan->transform();
  if (glm::distance(pushed.position(), fan->position()) > kFanReach) {
    engine::Transform& pusher = surv->transform();
    const float dt = DeltaTime();
    // The survivor closes in first, and the front man moves only while the survivor is within 1.5
    // units. His goal lies 2 units below the fan, inside the 3-unit reach tested above, so easing
    // toward it ends the push. Raising kBelowFan to kFanReach or more could leave the push
    // running.
    pusher.SetPosition(engine::Ease(pusher.position(), pushed.position(), dt, kPushEase));
    if (glm::distance(pusher.position(), pushed.position()) < kPushReach)
      pushed.SetPosition(
          engine::Ease(pushed.position(), fan->position() - engine::kWorldUp * kBelowFan, dt, kPushEase));
    return true;
  }
  // Reached once per push, since returning false ends the per-frame calls; the win screen's 4 s
  // count from here.
  FireTrigger(*frontMan, AnimatorConstants::FallBack);
  AwardCoins(kFrontManCoins);
  EachFrame([this] { FallStep(); });
  FireTrigger(*surv, AnimatorConstants::ChickenDance);
  ShowAfter(*winScreen, kWinScreenAfter);
  return false;
}

// The front man drops down the fan shaft for as long as the level lasts; the survivor ends
// each frame all but facing the camera.
void LevelHallOne::FallStep() {
  const float dt = DeltaTime();
  engine::Transform& falling = frontMan->transform();
  falling.SetPosition(falling.position() - engine::kWorldUp * (dt * kSinkSpeed));
  engine::Transform& dancer = surv->transform();
  const engine::Vec3 toCamera = cam->transform->position() - dancer.position();
  const engine::Quat facing = engine::LookRotation({toCamera.x, 0.f, toCamera.z});
  // The rotation toward the camera is the first argument, so the weight is the share of the old
  // rotation that is kept. At 1/60 s it is 0.05, which takes the dancer 95 percent of the way in
  // one frame.
  dancer.SetRotation(engine::Slerp(facing, dancer.rotation(), engine::Clamp01(dt * kSurvTurn)));
}

}  // namespace Gameplay::LevelScripts
