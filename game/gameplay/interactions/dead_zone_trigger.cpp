/*
 * Counts the time a "Player" body stays in the zone and, once inTime is reached, fires a single
 * time: it stores the preference, makes the body lose, plays the shot, sets the aiming trigger and
 * stops the agent. Enter and exit can restart the count, stay advances it, and _lose closes the
 * zone after firing.
 */
#include "game/gameplay/interactions/dead_zone_trigger.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/effects/sound_source.hpp"
#include "engine/navigation/nav_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/scene/registry.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/lose_component.hpp"
#include "game/gameplay/progress.hpp"
#include "game/gameplay/set_animation_trigger.hpp"

namespace Gameplay::Interactions {

void DeadZoneTrigger::Bind(engine::Registry& r) {
  r.Type<DeadZoneTrigger>()
      .Field("inTime", &DeadZoneTrigger::inTime)
      .Field("enabledByPrefs", &DeadZoneTrigger::enabledByPrefs)
      .Field("particle", &DeadZoneTrigger::particle)
      .Field("SetAimTrigger", &DeadZoneTrigger::SetAimTrigger)
      .Field("agent", &DeadZoneTrigger::agent);
}

void DeadZoneTrigger::Awake() {
  // Reads the key that Fire sets to 1, so a zone that has fired is switched off when it next wakes
  // with that value stored; an absent key counts as 0.
  if (!IsBlank(enabledByPrefs) && Store(world()).GetInt(enabledByPrefs, 0) > 0) object().SetActive(false);
}

void DeadZoneTrigger::OnTriggerEnter(engine::Collider& other) { RestartVisit(other); }

void DeadZoneTrigger::OnTriggerExit(engine::Collider& other) { RestartVisit(other); }

void DeadZoneTrigger::RestartVisit(const engine::Collider& other) {
  // Under any other tag the count carries over between visits: with inTime 0.5, two stays of 0.3 s
  // add up and fire.
  if (object().CompareTag(kAttackTriggerTag) && other.object().CompareTag("Player")) _inTime = 0.f;
}

void DeadZoneTrigger::OnTriggerStay(engine::Collider& other) {
  if (_lose || !other.object().CompareTag("Player")) return;
  _inTime += world().time().deltaTime;
  // An inTime of 0 fires on the first stay call.
  if (_inTime < inTime) return;
  Fire(other);
}

void DeadZoneTrigger::Fire(engine::Collider& caught) {
  if (!IsBlank(enabledByPrefs)) Store(world()).SetInt(enabledByPrefs, 1);
  if (object().Traced()) world().trace().Emit("zone", object().id(), {{"value", caught.object().id()}});
  if (auto* lose = caught.object().GetComponent<LoseComponent>()) lose->Lose();
  PlayShot();
  if (SetAnimationTrigger* aim = SetAimTrigger.Get()) aim->SetTrigger(AnimatorConstants::Aiming);
  if (engine::NavAgent* walker = agent.Get()) walker->SetEnabled(false);
  _lose = true;
}

void DeadZoneTrigger::PlayShot() {
  engine::ParticleEmitter* shot = particle.Get();
  if (!shot) return;
  shot->Play(true);
  if (auto* sound = shot->GetComponent<engine::SoundSource>()) sound->Play();
}

}  // namespace Gameplay::Interactions
