#pragma once
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class NavAgent;
class ParticleEmitter;
class Registry;
}  // namespace engine

namespace Gameplay {
class SetAnimationTrigger;
}

namespace Gameplay::Interactions {

// A hazard zone: once the controlled body has stayed in this trigger volume for `inTime`,
// the body loses, the shot plays, the guard aims and a walking guard stops. A zone that has
// caused a loss can be remembered under a settings key and is then gone on every later load.
class DeadZoneTrigger final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.Interactions.DeadZoneTrigger";
  static void Bind(engine::Registry& r);

  // A zone with this tag times each visit afresh; any other adds up every visit.
  static constexpr std::string_view kAttackTriggerTag = "AttackTrigger";

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void RestartVisit(const engine::Collider& other);
  void Fire(engine::Collider& caught);
  void PlayShot();

  float inTime = 0.f;
  float _inTime = 0.f;
  std::string enabledByPrefs;  // blank: the zone is never remembered
  engine::Ref<engine::ParticleEmitter> particle;
  engine::Ref<SetAnimationTrigger> SetAimTrigger;
  engine::Ref<engine::NavAgent> agent;
  bool _lose = false;
};

}  // namespace Gameplay::Interactions
