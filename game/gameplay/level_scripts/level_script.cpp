/*
 * Implements the shared steps that the level scripts build their sequences from. The free
 * functions do the work of one frame, or schedule it with an owner given by the caller; the
 * LevelScript methods use the same scheduler with the script itself as owner. Steps that run later
 * hold Refs and look them up again each time, so an object destroyed meanwhile is skipped. Where
 * coins, a trigger or the spirit's control cannot be applied, an error is logged and the script
 * carries on.
 */
#include "game/gameplay/level_scripts/level_script.hpp"

#include <string>

#include "engine/core/quote.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/effects/sound_source.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/capture_object.hpp"
#include "game/gameplay/player_meta.hpp"
#include "game/gameplay/set_animation_trigger.hpp"

namespace Gameplay::LevelScripts {

void GlideStep(engine::Transform& mover, const engine::Transform& target, float dt, float k, Glide what) {
  const engine::Vec3 position = engine::Ease(mover.position(), target.position(), dt, k);
  if (what == Glide::Position) return mover.SetPosition(position);
  mover.SetPositionAndRotation(position, engine::Ease(mover.rotation(), target.rotation(), dt, k));
}

void TurnStep(engine::Transform& turner, engine::Vec3 point, float dt, float k) {
  const engine::Vec3 from = turner.position();
  // Zeroing the height keeps the look direction level: from (1, 0, 2) toward (4, 5, 6) it is (3,
  // 0, 4).
  const engine::Quat facing = engine::LookRotation({point.x - from.x, 0.f, point.z - from.z});
  turner.SetRotation(engine::Ease(turner.rotation(), facing, dt, k));
}

engine::Subscription GlideTo(const engine::Component& owner, engine::Transform& mover, engine::Transform& target,
                             float k, Glide what) {
  return owner.world().scheduler().EveryFrameUntil(
      &owner, [&world = owner.world(), moving = engine::Ref<engine::Transform>(&mover),
               to = engine::Ref<engine::Transform>(&target), k, what] {
        // Returning false ends the subscription, so neither transform is touched after it is
        // destroyed.
        if (!moving || !to) return false;
        GlideStep(*moving, *to, world.time().deltaTime, k, what);
        return true;
      });
}

engine::Subscription TurnToward(const engine::Component& owner, engine::Transform& turner, engine::Transform& target,
                                float k) {
  return owner.world().scheduler().EveryFrameUntil(
      &owner, [&world = owner.world(), turning = engine::Ref<engine::Transform>(&turner),
               to = engine::Ref<engine::Transform>(&target), k] {
        if (!turning || !to) return false;
        // The target's position is read anew each frame, so the turn follows a moving target.
        TurnStep(*turning, to->position(), world.time().deltaTime, k);
        return true;
      });
}

void SetActive(const std::vector<engine::Ref<engine::Object>>& objects, bool active) {
  for (const engine::Ref<engine::Object>& ref : objects)
    if (engine::Object* o = ref.Get()) o->SetActive(active);
}

// ---- the script's own moves

void Fire(engine::ParticleEmitter& gun) {
  gun.Play(true);
  if (auto* sound = gun.GetComponent<engine::SoundSource>()) sound->Play();
}

engine::Subscription LevelScript::After(double seconds, std::function<void()> fn) {
  // Passing this as owner ties the callback to the script's life, which is why callbacks may
  // capture it as a bare pointer.
  return world().scheduler().After(seconds, this, std::move(fn));
}

engine::Subscription LevelScript::Every(double seconds, std::function<void()> fn) {
  return world().scheduler().Every(seconds, this, std::move(fn));
}

engine::Subscription LevelScript::EachFrame(std::function<void()> fn) {
  return world().scheduler().EveryFrame(this, std::move(fn));
}

engine::Subscription LevelScript::EachFrameUntil(std::function<bool()> step) {
  return world().scheduler().EveryFrameUntil(this, std::move(step));
}

engine::Subscription LevelScript::GlideTo(engine::Transform& mover, engine::Transform& target, float k, Glide what) {
  // The qualifier is needed: inside the class the plain name finds this member, which hides the
  // free function.
  return LevelScripts::GlideTo(*this, mover, target, k, what);
}

engine::Subscription LevelScript::TurnToward(engine::Transform& turner, engine::Transform& target, float k) {
  return LevelScripts::TurnToward(*this, turner, target, k);
}

engine::Subscription LevelScript::ShowAfter(engine::Object& screen, double seconds) {
  return After(seconds, [shown = engine::Ref<engine::Object>(&screen)] {
    if (engine::Object* o = shown.Get()) o->SetActive(true);
  });
}

void LevelScript::Hook(engine::EventHook& hook, std::function<void()> fn) { hook.Add(this, std::move(fn)); }

void LevelScript::AwardCoins(int coins) {
  // The PlayerMeta is looked up on every call; without one the coins are lost, not held for later.
  if (PlayerMeta* meta = PlayerMeta::instance.Get()) return meta->AddCoins(coins);
  LogSkipped(std::to_string(coins) + " coins not awarded: the scene has no " + std::string(PlayerMeta::kTypeName));
}

void LevelScript::FireTrigger(engine::Object& on, int animationHash) {
  if (auto* trigger = on.GetComponent<SetAnimationTrigger>()) return trigger->SetTrigger(animationHash);
  LogSkipped("trigger not fired: object " + engine::Quote(on.id()) + " has no " +
             std::string(SetAnimationTrigger::kTypeName));
}

// The object is activated before its control is enabled, and the camera gets its new target even
// when CaptureObject is missing.
void LevelScript::ReleaseSpirit(engine::Object& spirit, Cameras::SmoothFollow& camera) {
  spirit.SetActive(true);
  if (auto* capture = spirit.GetComponent<CaptureObject>())
    capture->EnableControl();
  else
    LogSkipped("control not given back: the spirit " + engine::Quote(spirit.id()) + " has no " +
               std::string(CaptureObject::kTypeName));
  camera.SetTarget(&spirit.transform());
}

float LevelScript::DeltaTime() const { return world().time().deltaTime; }

void LevelScript::LogSkipped(std::string_view what) {
  world().log().Error(std::string(TypeName()) + " on " + engine::Quote(object().id()) + ": " + std::string(what));
}

}  // namespace Gameplay::LevelScripts
