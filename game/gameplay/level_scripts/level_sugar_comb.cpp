/*
 * Runs three soldier and survivor pairs on overlapping timelines, where pair i is entry i of every
 * list. StartLevel books all the steps up front and nothing cancels them; each one tests
 * captureFlag when it comes due and does nothing if the pair has been saved. Shoot sets loseFlag,
 * a capture sets captureFlag, and both set interactionFlag, which marks the pair as settled. The
 * ending is therefore looked for in two places: in CheckPairs after a pair was shot, and in the
 * capture methods at the moment of a save.
 */
#include "game/gameplay/level_scripts/level_sugar_comb.hpp"

#include <algorithm>
#include <string>

#include "engine/animation/clip_player.hpp"
#include "engine/core/object.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/effects/sound_source.hpp"
#include "engine/physics/collider.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/animator_constants.hpp"

namespace Gameplay::LevelScripts {

namespace {

// Checks the length alone. An entry may still be an empty reference, which is why Show, Shoot and
// SetCapturable test theirs before use.
template <class List>
void DemandPairs(const List& list, std::string_view field) {
  if (list.size() != LevelSugarComb::kPairCount)
    throw engine::FieldError(std::string(field) + ": expected " + std::to_string(LevelSugarComb::kPairCount) +
                             " entries, one per pair, got " + std::to_string(list.size()));
}

void DemandClip(const engine::Object& item, std::string_view field) {
  if (!item.GetComponent<engine::ClipPlayer>())
    throw engine::FieldError(std::string(field) + ": the object has no " + std::string(engine::ClipPlayer::kTypeName));
}

void Show(const engine::Ref<engine::Object>& object, bool shown) {
  if (engine::Object* o = object.Get()) o->SetActive(shown);
}

}  // namespace

// Passes the entry on to the reader for the wrapped bool, so the scene lists plain values rather
// than objects with a value field.
void ReadField(const engine::Json& v, PairFlag& out, const engine::RefResolver& r) {
  engine::ReadField(v, out.value, r);
}

void LevelSugarComb::Bind(engine::Registry& r) {
  r.Type<LevelSugarComb>()
      .Field("survivals", &LevelSugarComb::survivals)
      .Field("soldiers", &LevelSugarComb::soldiers)
      .Field("soldiersBullets", &LevelSugarComb::soldiersBullets)
      .Field("warningMarkers", &LevelSugarComb::warningMarkers)
      .Field("captureMarkers", &LevelSugarComb::captureMarkers)
      .Field("captureColliders", &LevelSugarComb::captureColliders)
      .Field("interactionFlag", &LevelSugarComb::interactionFlag)
      .Field("captureFlag", &LevelSugarComb::captureFlag)
      .Field("loseFlag", &LevelSugarComb::loseFlag)
      .Required("loseScreen", &LevelSugarComb::loseScreen)
      .Required("winScreen", &LevelSugarComb::winScreen)
      .Required("spoke", &LevelSugarComb::spoke)
      .Required("cam", &LevelSugarComb::cam)
      .Required("cupBoard", &LevelSugarComb::cupBoard)
      .Required("wall", &LevelSugarComb::wall)
      .Required("hill", &LevelSugarComb::hill)
      .Required("finalCameraPos", &LevelSugarComb::finalCameraPos)
      .Method("StartLevel", &LevelSugarComb::StartLevel)
      .Method("CaptureCupboard", &LevelSugarComb::CaptureCupboard)
      .Method("CaptureWall", &LevelSugarComb::CaptureWall)
      .Method("CaptureHill", &LevelSugarComb::CaptureHill)
      .Method("SoldierCaptured", &LevelSugarComb::SoldierCaptured);
}

// Every timeline indexes these lists by pair without looking: a scene that gets one wrong
// is refused at load rather than read out of range later.
void LevelSugarComb::Validate() const {
  DemandPairs(survivals, "survivals");
  DemandPairs(soldiers, "soldiers");
  DemandPairs(soldiersBullets, "soldiersBullets");
  DemandPairs(warningMarkers, "warningMarkers");
  DemandPairs(captureMarkers, "captureMarkers");
  DemandPairs(captureColliders, "captureColliders");
  DemandPairs(interactionFlag, "interactionFlag");
  DemandPairs(captureFlag, "captureFlag");
  DemandPairs(loseFlag, "loseFlag");
  DemandClip(*cupBoard, "cupBoard");
  DemandClip(*wall, "wall");
  DemandClip(*hill, "hill");
}

void LevelSugarComb::Awake() {
  // Puts every pair in its waiting state whatever the scene was saved with; Fail opens a pair for
  // capture later.
  for (int i = 0; i < kPairCount; ++i) SetCapturable(i, false);
  SetActive(captureMarkers, false);
  SetActive(warningMarkers, false);
}

void LevelSugarComb::StartLevel() {
  // Pairs fail in the order 2, 0, 1. Their shots fall at 10, 19 and 26 s and their checks at 14,
  // 23 and 30 s. The timelines overlap: pair 0 fails at 9 s, one second before pair 2 is shot.
  SubscribePair(2, 0);
  SubscribePair(0, 9);
  SubscribePair(1, 16);
}

void LevelSugarComb::SubscribePair(int index, float timeShift) {
  AfterUnlessSaved(index, timeShift, [this, index] { Fail(index); });
  AfterUnlessSaved(index, timeShift + kAimAfter,
                   [this, index] { FireTrigger(*soldiers[index], AnimatorConstants::Aiming); });
  AfterUnlessSaved(index, timeShift + kShotAfter, [this, index] { Shoot(index); });
  AfterUnlessSaved(index, timeShift + kSurvivorDiesAfter,
                   [this, index] { FireTrigger(*survivals[index], AnimatorConstants::Dying); });
  AfterUnlessSaved(index, timeShift + kCheckAfter, [this] { CheckPairs(); });
}

void LevelSugarComb::AfterUnlessSaved(int index, double seconds, std::function<void()> step) {
  // The flag is read when the delay ends, not when the step is booked; tested outside the lambda,
  // it would miss every later capture. The step is moved in because it has to outlive this call.
  After(seconds, [this, index, step = std::move(step)] {
    if (!captureFlag[index]) step();
  });
}

// Opens the capture window that Shoot closes kShotAfter, 10 s, later.
void LevelSugarComb::Fail(int index) {
  FireTrigger(*survivals[index], AnimatorConstants::CombPlayFail);
  Show(warningMarkers[index], true);
  Show(captureMarkers[index], true);
  SetCapturable(index, true);
}

void LevelSugarComb::Shoot(int index) {
  if (engine::ParticleEmitter* gun = soldiersBullets[index].Get()) {
    Fire(*gun);
  }
  // A shot pair counts as settled as well as lost, so saved and shot pairs together can complete
  // interactionFlag.
  loseFlag[index].value = true;
  interactionFlag[index].value = true;
  Show(warningMarkers[index], false);
  Show(captureMarkers[index], false);
  SetCapturable(index, false);
}

void LevelSugarComb::CheckPairs() {
  // The loss must be tested first: Shoot sets both flags, so three shot pairs would also pass the
  // second test and start the dance. That second test serves a run such as pairs 2 and 0 saved and
  // pair 1 shot, which wins at pair 1's check.
  if (All(loseFlag))
    loseScreen->SetActive(true);
  else if (All(interactionFlag))
    ChickenDance();
}

void LevelSugarComb::CaptureCupboard() { CaptureItem(0, *cupBoard, 0); }

void LevelSugarComb::CaptureWall() { CaptureItem(1, *wall, kWallSoldierDiesAfter); }

void LevelSugarComb::CaptureHill() { CaptureItem(2, *hill, kHillSoldierDiesAfter); }

void LevelSugarComb::CaptureItem(int index, engine::Object& item, double soldierDiesAfter) {
  // Set before anything else, since this is what makes the pair's remaining steps, the shot among
  // them, do nothing.
  captureFlag[index].value = true;
  interactionFlag[index].value = true;
  // The capture marker and collider stay: the item has been taken and cannot be again.
  Show(warningMarkers[index], false);
  item.GetComponent<engine::ClipPlayer>()->Play();
  auto soldierDies = [this, index] { FireTrigger(*soldiers[index], AnimatorConstants::Dying); };
  // A delay of zero, as for the cupboard, triggers the death within this call; the wall waits 0.25
  // s and the hill 0.45.
  if (soldierDiesAfter > 0)
    After(soldierDiesAfter, soldierDies);
  else
    soldierDies();
  // Has to follow the flag writes above, or the pair just saved would still count as open.
  WinCheck();
  // An item pays twice, 200 coins, where SoldierCaptured pays 100 at the moment of capture.
  AwardCoins(kCoinsPerAward);
  AwardCoins(kCoinsPerAward);
}

void LevelSugarComb::WinCheck() {
  // The spirit is released only while some pair is still open; otherwise the ending starts
  // instead.
  if (All(interactionFlag))
    After(kItemDanceAfter, [this] { ChickenDance(); });
  else
    After(kItemReleaseAfter, [this] { ReleaseSpirit(*spoke, *cam); });
}

// The index comes from the caller and is used unchecked, so it must be 0 to 2.
void LevelSugarComb::SoldierCaptured(int index) {
  captureFlag[index].value = true;
  interactionFlag[index].value = true;
  FireTrigger(*soldiers[index], AnimatorConstants::Suicide);
  AwardCoins(kCoinsPerAward);
  if (!All(interactionFlag)) {
    After(kSoldierReleaseAfter, [this] { ReleaseSpirit(*spoke, *cam); });
    return;
  }
  // This ending also pays for each survivor not shot: with one pair lost, 100 at the capture and 2
  // x 100 here make 300 coins. ChickenDance awards nothing but moves the camera.
  After(kSoldierDanceAfter, [this] {
    for (size_t i = 0; i < soldiers.size(); ++i) {
      if (loseFlag[i]) continue;
      FireTrigger(*survivals[i], AnimatorConstants::ChickenDance);
      AwardCoins(kCoinsPerAward);
    }
  });
  ShowAfter(*winScreen, kSoldierWinScreenAfter);
}

void LevelSugarComb::ChickenDance() {
  for (size_t i = 0; i < soldiers.size(); ++i)
    if (!loseFlag[i]) FireTrigger(*survivals[i], AnimatorConstants::ChickenDance);
  // Never stopped: a second run adds a second glide toward the same point, as intended.
  EachFrame([this] {
    // Both references are looked up again on each frame because the subscription has no end and
    // either may be empty by then.
    Cameras::SmoothFollow* follow = cam.Get();
    engine::Transform* target = finalCameraPos.Get();
    if (!follow || !target) return;
    follow->SetEnabled(false);
    GlideStep(*follow->transform, *target, DeltaTime(), kCameraGlide);
  });
  // After an item capture this comes at 2 + 4 = 6 s, the same delay SoldierCaptured uses for its
  // win screen.
  ShowAfter(*winScreen, kDanceWinScreenAfter);
}

void LevelSugarComb::SetCapturable(int index, bool capturable) {
  if (engine::Collider* collider = captureColliders[index].Get()) collider->SetTrigger(capturable);
}

bool LevelSugarComb::All(const std::vector<PairFlag>& flags) {
  // An empty list would count as all set; the length check in Validate rules that out.
  return std::all_of(flags.begin(), flags.end(), [](PairFlag f) { return f.value; });
}

}  // namespace Gameplay::LevelScripts
