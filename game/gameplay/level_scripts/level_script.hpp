#pragma once
// The moves every level script makes: wait then act, per-frame glides and turns, coins,
// animation triggers, screens, switching lists on and off, and releasing the spirit.
// Every subscription here is tied to a component, so it ends with that component's object.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event_hook.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/scene/registry.hpp"

namespace Cameras {
class SmoothFollow;
}  // namespace Cameras

namespace engine {
class ParticleEmitter;
}  // namespace engine

namespace Gameplay::LevelScripts {

// What a glide carries over from its target each frame.
enum class Glide { Position, Pose };

// One frame of a glide: mover's position (and, for a pose, its rotation) eases toward
// target's with the factor clamp01(dt * k).
void GlideStep(engine::Transform& mover, const engine::Transform& target, float dt, float k,
               Glide what = Glide::Position);
// One frame of a turn on the ground plane: turner's rotation slerps toward looking at
// `point` level (its height ignored) with the factor clamp01(dt * k).
void TurnStep(engine::Transform& turner, engine::Vec3 point, float dt, float k);

// A glide step each frame, tied to `owner`, until stopped or either transform is destroyed.
engine::Subscription GlideTo(const engine::Component& owner, engine::Transform& mover, engine::Transform& target,
                             float k, Glide what = Glide::Position);
// A turn step toward target's position each frame, tied to `owner`, until stopped or
// either transform is destroyed.
engine::Subscription TurnToward(const engine::Component& owner, engine::Transform& turner, engine::Transform& target,
                                float k);

// Switch every entry that is still there; empty entries are skipped.
void SetActive(const std::vector<engine::Ref<engine::Object>>& objects, bool active);
template <class T>
void SetEnabled(const std::vector<engine::Ref<T>>& components, bool enabled) {
  for (const engine::Ref<T>& ref : components)
    if (T* c = ref.Get()) c->SetEnabled(enabled);
}

// A shot: the emitter's burst, its children's with it, and the sound beside it if there is one.
void Fire(engine::ParticleEmitter& gun);

// Scene checks for a level's Validate: `on` must carry a T, or the scene is refused with
// "field: the object has no T".
template <class T>
void Demand(const engine::Object& on, std::string_view field) {
  if (!on.GetComponent<T>())
    throw engine::FieldError(std::string(field) + ": the object has no " + std::string(engine::TypeNameOf<T>()));
}
// The same for every entry of a list of objects or transforms ("field[2]: ...").
template <class T, class R>
void DemandEach(const std::vector<engine::Ref<R>>& list, std::string_view field) {
  for (size_t i = 0; i < list.size(); ++i) {
    const R* entry = list[i].Get();
    if (!entry) continue;
    const std::string where = std::string(field) + "[" + std::to_string(i) + "]";
    if constexpr (std::is_same_v<R, engine::Object>)
      Demand<T>(*entry, where);
    else
      Demand<T>(entry->object(), where);
  }
}

// Base of the level scripts (Gameplay.LevelScripts.Level<Name>): the kit's moves, each tied
// to this script.
class LevelScript : public engine::Component {
 protected:
  engine::Subscription After(double seconds, std::function<void()> fn);
  // Again and again, each `seconds` after the last time, until stopped.
  engine::Subscription Every(double seconds, std::function<void()> fn);
  engine::Subscription EachFrame(std::function<void()> fn);
  // Ends once `step` returns false.
  engine::Subscription EachFrameUntil(std::function<bool()> step);
  engine::Subscription GlideTo(engine::Transform& mover, engine::Transform& target, float k,
                               Glide what = Glide::Position);
  engine::Subscription TurnToward(engine::Transform& turner, engine::Transform& target, float k);
  // Activates `screen` once `seconds` have passed.
  engine::Subscription ShowAfter(engine::Object& screen, double seconds);
  // Appends `fn` to another component's hook; dropped once this script is destroyed.
  void Hook(engine::EventHook& hook, std::function<void()> fn);

  // Through the scene's PlayerMeta.
  void AwardCoins(int coins);
  // Sets `animationHash` (an AnimatorConstants field) through the SetAnimationTrigger on
  // the object, or on the object of the component given.
  void FireTrigger(engine::Object& on, int animationHash);
  void FireTrigger(const engine::Component& on, int animationHash) { FireTrigger(on.object(), animationHash); }
  // Gives control back to the spirit: shows it, enables its control and points the camera at it.
  void ReleaseSpirit(engine::Object& spirit, Cameras::SmoothFollow& camera);

  float DeltaTime() const;

 private:
  void LogSkipped(std::string_view what);
};

}  // namespace Gameplay::LevelScripts
