/*
 * Turns scene events into delayed steps on the level script's scheduler. Bind exposes the hooks
 * and the scene references, and Validate checks the components that later steps use. CapturePig
 * and the two soldier kills meet in Win, while SurvPushSoldier leads to the lose screen on its own
 * timeline. The siren head pair shares two stored subscriptions: CaptureSirenHead starts them and
 * SirenHeadKillSoldier stops them.
 */
#include "game/gameplay/level_scripts/level_pig.hpp"

#include <string>

#include "engine/animation/animator.hpp"
#include "engine/animation/clip_player.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/effects/sound_source.hpp"
#include "engine/scene/registry.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/interactions/rolling_ball_controller.hpp"
#include "game/gameplay/set_animation_trigger.hpp"

namespace Gameplay::LevelScripts {

const int LevelPig::LeaveBody = engine::Animator::StringToHash("LeaveBody");

void LevelPig::Bind(engine::Registry& r) {
  r.Type<LevelPig>()
      .Required("pig", &LevelPig::pig)
      .Required("cameraFollow", &LevelPig::cameraFollow)
      .Required("cameraTarget", &LevelPig::cameraTarget)
      .Field("soldiers", &LevelPig::soldiers)
      .Field("survivals", &LevelPig::survivals)
      .Required("winScreen", &LevelPig::winScreen)
      .Required("solderUp", &LevelPig::solderUp)
      .Required("solderUpBullet", &LevelPig::solderUpBullet)
      .Required("soldierDown", &LevelPig::soldierDown)
      .Required("attackSurv", &LevelPig::attackSurv)
      .Required("loseScreen", &LevelPig::loseScreen)
      .Required("sirenHead", &LevelPig::sirenHead)
      .Required("firstSoldier", &LevelPig::firstSoldier)
      .Required("firstSoldierBullets", &LevelPig::firstSoldierBullets)
      .Field("solderUpKilled", &LevelPig::solderUpKilled)
      .Field("soldierDownKilled", &LevelPig::soldierDownKilled)
      .Method("CapturePig", &LevelPig::CapturePig)
      .Method("Win", &LevelPig::Win)
      .Method("KillSoldierUp", &LevelPig::KillSoldierUp)
      .Method("KillSoldierDown", &LevelPig::KillSoldierDown)
      .Method("SurvPushSoldier", &LevelPig::SurvPushSoldier)
      .Method("CaptureSirenHead", &LevelPig::CaptureSirenHead)
      .Method("SirenHeadKillSoldier", &LevelPig::SirenHeadKillSoldier)
      .Method("SpokeLeaveSirenHead", &LevelPig::SpokeLeaveSirenHead);
}

// The sequences reach these parts without looking: a scene missing one is refused at load.
void LevelPig::Validate() const {
  // CapturePig calls Play on this part without a null check, so it depends on this line.
  Demand<engine::ClipPlayer>(*pig, "pig");
  Demand<Interactions::RollingBallController>(*pig, "pig");
  Demand<SetAnimationTrigger>(*solderUp, "solderUp");
  Demand<SetAnimationTrigger>(*soldierDown, "soldierDown");
  Demand<SetAnimationTrigger>(*attackSurv, "attackSurv");
  // sirenHead refers to a Transform, so the check goes through its object; SpokeLeaveSirenHead
  // uses the Animator there unchecked.
  Demand<engine::Animator>(sirenHead->object(), "sirenHead");
}

void LevelPig::CapturePig() {
  cameraFollow->SetTarget(cameraTarget.Get());
  pig->GetComponent<engine::ClipPlayer>()->Play();
  // Win starts its own delays in the same call, so the dance at 1.0 s comes before these deaths at
  // 1.2 s. Three entries in soldiers pay 300 coins.
  After(kSoldiersDieAfter, [this] { TriggerEachAndPay(soldiers, AnimatorConstants::Dying); });
  // At once, so the dance and the win screen count from the capture.
  Win();
}

void LevelPig::Win() {
  cameraFollow->SetEnabled(false);
  // Only the position glides. With k = 3, a frame of 0.02 s covers 0.06 of the distance still
  // left.
  engine::Subscription glide = GlideTo(*cameraFollow->transform, *cameraTarget, kCameraGlide);
  After(kDanceAfter, [this] {
    if (engine::Object* body = pig.Get())
      if (auto* rolling = body->GetComponent<Interactions::RollingBallController>()) rolling->SetEnabled(false);
    TriggerEachAndPay(survivals, AnimatorConstants::ChickenDance);
  });
  // The handle is copied into the callback because the local one is gone by the time the glide has
  // to end.
  After(kWinScreenAfter, [this, glide] {
    glide.Stop();
    if (engine::Object* screen = winScreen.Get()) screen->SetActive(true);
  });
}

void LevelPig::KillSoldierUp() { KillSoldier(solderUpKilled, *solderUp); }

void LevelPig::KillSoldierDown() { KillSoldier(soldierDownKilled, *soldierDown); }

void LevelPig::KillSoldier(bool& killed, engine::Object& soldier) {
  if (killed) return;
  killed = true;
  FireTrigger(soldier, AnimatorConstants::Dying);
  AwardCoins(kCoinsPerBody);
  // `killed` refers to one of the two flags tested here, so the second death sees both set.
  // Killing the upper soldier first pays 100 and stops here; the lower one then pays another 100
  // and wins.
  if (solderUpKilled && soldierDownKilled) Win();
}

// All delays count from this call: the lower soldier falls at 1.35 s, the turn stops and the upper
// one fires at 1.85 s, the attacker dies at 2.25 s and the lose screen shows at 6 s.
void LevelPig::SurvPushSoldier() {
  engine::Subscription turn = TurnToward(solderUp->transform(), attackSurv->transform(), kUpperSoldierTurn);
  After(kLowerSoldierFallsAfter, [this] { FireTrigger(*soldierDown, AnimatorConstants::FallBack); });
  After(kUpperSoldierFiresAfter, [this, turn] {
    turn.Stop();
    if (engine::ParticleEmitter* gun = solderUpBullet.Get()) Fire(*gun);
  });
  After(kAttackerDiesAfter, [this] { FireTrigger(*attackSurv, AnimatorConstants::Dying); });
  ShowAfter(*loseScreen, kLoseScreenAfter);
}

void LevelPig::CaptureSirenHead() {
  // Neither the turn nor the shooting has a time limit, so both handles are kept in members for a
  // later hook.
  _firstSoldierDefenceDips = TurnToward(*firstSoldier, *sirenHead, kFirstSoldierTurn);
  _firstSoldierDefenceShootDips = Every(kFirstSoldierShotEvery, [this] {
    if (engine::ParticleEmitter* gun = firstSoldierBullets.Get()) Fire(*gun);
  });
}

void LevelPig::SirenHeadKillSoldier() {
  _firstSoldierDefenceDips.Stop();
  _firstSoldierDefenceShootDips.Stop();
}

void LevelPig::SpokeLeaveSirenHead() { sirenHead->object().GetComponent<engine::Animator>()->SetTrigger(LeaveBody); }

void LevelPig::TriggerEachAndPay(const std::vector<engine::Ref<SetAnimationTrigger>>& bodies, int animationHash) {
  for (const engine::Ref<SetAnimationTrigger>& body : bodies) {
    if (SetAnimationTrigger* trigger = body.Get()) trigger->SetTrigger(animationHash);
    AwardCoins(kCoinsPerBody);
  }
}

}  // namespace Gameplay::LevelScripts
