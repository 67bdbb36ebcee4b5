/*
 * Runs a level that turns on whether the banana is captured before the scene calls
 * CheckBananaCaptured. Start sets up a repeating slap between two survivors; CaptureSurv stops it,
 * waits for both to be idle and plays the slap through the glass. That sequence ends by returning
 * the spirit and the camera and sending the soldier slowly to the banana. CaptureBanana sets a
 * flag and speeds him up, and CheckBananaCaptured starts the train and reads the flag to choose
 * the win or the lose ending.
 */
#include "game/gameplay/level_scripts/level_metro.hpp"

#include <string>
#include <utility>

#include "engine/animation/animator.hpp"
#include "engine/animation/clip_player.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/navigation/nav_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/registry.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/capture_object.hpp"
#include "game/gameplay/set_animation_trigger.hpp"
#include "game/movement/nav_mesh_agent_moving.hpp"

namespace Gameplay::LevelScripts {

namespace {

// Dereferences the lookup unchecked, so each component type fetched this way needs a matching
// Demand in Validate.
template <class T>
T& Part(const engine::Transform& on) {
  return *on.object().GetComponent<T>();
}

}  // namespace

void LevelMetro::Bind(engine::Registry& r) {
  r.Type<LevelMetro>()
      .Required("surv1", &LevelMetro::surv1)
      .Required("surv2", &LevelMetro::surv2)
      .Required("banana", &LevelMetro::banana)
      .Required("bananaMarker", &LevelMetro::bananaMarker)
      .Required("bananaCollider", &LevelMetro::bananaCollider)
      .Required("soldier", &LevelMetro::soldier)
      .Required("train", &LevelMetro::train)
      .Required("bananaCameraTarget", &LevelMetro::bananaCameraTarget)
      .Required("cameraTarget2", &LevelMetro::cameraTarget2)
      .Required("spoke", &LevelMetro::spoke)
      .Required("cam", &LevelMetro::cam)
      .Required("surv1Marker", &LevelMetro::surv1Marker)
      .Required("surv1Collider", &LevelMetro::surv1Collider)
      .Required("glass", &LevelMetro::glass)
      .Required("winScreen", &LevelMetro::winScreen)
      .Required("loseScreen", &LevelMetro::loseScreen)
      .Required("moveScreen", &LevelMetro::moveScreen)
      .Required("solAttention", &LevelMetro::solAttention)
      .Required("arrowOne", &LevelMetro::arrowOne)
      .Required("arrowTwo", &LevelMetro::arrowTwo)
      .Field("bananaCaptured", &LevelMetro::bananaCaptured)
      .Method("CaptureSurv", &LevelMetro::CaptureSurv)
      .Method("CaptureBanana", &LevelMetro::CaptureBanana)
      .Method("CheckBananaCaptured", &LevelMetro::CheckBananaCaptured);
}

// The sequences reach these parts without looking: a scene missing one is refused at load.
void LevelMetro::Validate() const {
  for (const auto& [body, field] : {std::pair{surv1.Get(), "surv1"}, {surv2.Get(), "surv2"}}) {
    Demand<engine::Animator>(body->object(), field);
    Demand<SetAnimationTrigger>(body->object(), field);
  }
  const engine::Object& soldierBody = soldier->object();
  Demand<engine::Animator>(soldierBody, "soldier");
  Demand<engine::NavAgent>(soldierBody, "soldier");
  Demand<Movement::NavMeshAgentMoving>(soldierBody, "soldier");
  Demand<engine::Collider>(soldierBody, "soldier");
  Demand<SetAnimationTrigger>(soldierBody, "soldier");
  Demand<engine::ClipPlayer>(train->object(), "train");
  Demand<engine::ClipPlayer>(glass->object(), "glass");
  Demand<CaptureObject>(*spoke, "spoke");
}

void LevelMetro::Start() {
  // The turn flag lives inside the mutable callback and Slap flips it by reference, so it carries
  // over between calls. It starts false: surv2 slaps first, and surv1 answers 3.5 s later.
  _opleuxa = world().scheduler().Every(kSlapEvery, this, [this, surv1Slaps = false]() mutable { Slap(surv1Slaps); });
  surv1Marker->SetActive(true);
  surv1Collider->SetEnabled(true);
  solAttention->SetActive(false);
  arrowOne->SetActive(true);
  arrowTwo->SetActive(false);
}

void LevelMetro::Slap(bool& surv1Slaps) {
  engine::Transform& slapper = surv1Slaps ? *surv1 : *surv2;
  engine::Transform& slapped = surv1Slaps ? *surv2 : *surv1;
  FireTrigger(slapper.object(), AnimatorConstants::Opleuxa);
  FireTrigger(slapped.object(), AnimatorConstants::OpleuxaHit);
  surv1Slaps = !surv1Slaps;
}

void LevelMetro::CaptureSurv() {
  // The loop has to stop before the wait below, or its next slap would take the survivors out of
  // Idle again.
  _opleuxa.Stop();
  arrowOne->SetActive(false);
  cam->SetEnabled(false);
  engine::Subscription glide = GlideTo(*cam->transform, *cameraTarget2, kCameraGlide);
  // The slap waits for both to finish whatever the loop last made them do.
  EachFrameUntil([this, glide] {
    // Returning true keeps the check running each frame. There is no time limit, so both animators
    // need a state named exactly "Idle" for the sequence to go on.
    if (!BothIdle()) return true;
    SlapThroughGlass(glide);
    return false;
  });
}

bool LevelMetro::BothIdle() const {
  return Part<engine::Animator>(*surv1).IsInState("Idle") && Part<engine::Animator>(*surv2).IsInState("Idle");
}

// Takes over the camera glide begun in CaptureSurv and stops it at 2 s, just before the follow
// camera is enabled again. The glide thus lasts for the idle wait plus those 2 s.
void LevelMetro::SlapThroughGlass(engine::Subscription glide) {
  FireTrigger(surv1->object(), AnimatorConstants::Opleuxa);
  FireTrigger(surv2->object(), AnimatorConstants::FallBack);
  After(kGlassBreaksAfter, [this] { Part<engine::ClipPlayer>(*glass).Play(); });
  After(kSlapperDiesAfter, [this] {
    FireTrigger(surv1->object(), AnimatorConstants::Dying);
    AwardCoins(kCoinsPerStep);
  });
  After(kReleaseAfter, [this, glide] {
    glide.Stop();
    ReleaseWithSlowSoldier();
  });
}

void LevelMetro::ReleaseWithSlowSoldier() {
  auto& walker = Part<Movement::NavMeshAgentMoving>(*soldier);
  walker.SetDestination(banana.Get());
  // This is the ending for a soldier who arrives with the banana not captured; CaptureBanana
  // replaces it with the slip.
  walker.SetAnimationOnStop(AnimatorConstants::Animations::Aiming);
  bananaMarker->SetActive(true);
  bananaCollider->SetEnabled(true);
  ReleaseSpirit(*spoke, *cam);
  cam->SetEnabled(true);
  SetActive({arrowTwo, solAttention, moveScreen}, true);
  PaceSoldier(kSlowMotion, kCreepSpeed);
}

void LevelMetro::PaceSoldier(float playback, float speed) {
  Part<engine::Animator>(*soldier).SetSpeed(playback);
  auto& agent = Part<engine::NavAgent>(*soldier);
  agent.speed = speed;
  // Setting acceleration equal to speed gives both paces the same run-up: from rest, 1 at rate 1
  // and 6 at rate 6 each take about a second.
  agent.acceleration = speed;
}

void LevelMetro::CaptureBanana() {
  bananaCaptured = true;
  moveScreen->SetActive(false);
  PaceSoldier(1.f, kRunSpeed);
  auto& walker = Part<Movement::NavMeshAgentMoving>(*soldier);
  walker.SetDestination(banana.Get());
  walker.SetAnimationOnStop(AnimatorConstants::Animations::BananaSlip);
  cam->SetEnabled(false);
  GlideTo(*cam->transform, *bananaCameraTarget, kCameraGlide);
  // Timed from the capture, not from the train's start. The soldier becomes a child of the train
  // at 2.4 s and is switched off at 2.5 s, so he rides along for only 0.1 s.
  After(kBoardsTrainAfter, [this] {
    soldier->SetParent(train.Get());
    AwardCoins(kCoinsPerStep);
  });
  After(kGoneAfter, [this] { soldier->object().SetActive(false); });
  arrowTwo->SetActive(false);
}

void LevelMetro::CheckBananaCaptured() {
  moveScreen->SetActive(false);
  // Repeated from CaptureBanana because on the losing path that method has not run, and the
  // soldier would still be at a fifth of his playback speed.
  PaceSoldier(1.f, kRunSpeed);
  Part<engine::ClipPlayer>(*train).Play();
  if (!bananaCaptured) {
    loseScreen->SetActive(true);
    Part<Movement::NavMeshAgentMoving>(*soldier).SetAnimationOnStop(AnimatorConstants::Animations::Aiming);
    TurnToward(*soldier, *surv2, kAimTurn);
    return;
  }
  solAttention->SetActive(false);
  // The walker and the collider go off before the slip is triggered, so the walking script no
  // longer steers him during the fall.
  Part<Movement::NavMeshAgentMoving>(*soldier).SetEnabled(false);
  Part<engine::Collider>(*soldier).SetEnabled(false);
  FireTrigger(soldier->object(), AnimatorConstants::BananaSlip);
  After(kDanceAfter, [this] {
    FireTrigger(surv2->object(), AnimatorConstants::ChickenDance);
    // The last of three awards on the winning path, after the slapper's death and the boarding of
    // the train: 300 coins in all.
    AwardCoins(kCoinsPerStep);
  });
  ShowAfter(*winScreen, kWinScreenAfter);
}

}  // namespace Gameplay::LevelScripts
