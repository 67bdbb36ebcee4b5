#pragma once
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event_hook.hpp"
#include "engine/core/ref.hpp"
#include "game/input/i_vector.hpp"

namespace engine {
class Animator;
class Object;
class Registry;
class RigidBody;
}  // namespace engine

namespace Gameplay::Interactions {

// The pig level's siren head. Once captured it walks like the doll and kills its guard by
// walking straight up to it: the guard plays Dying, two lists of objects switch, and
// onKillSolider tells the level. One kill per scene.
class SirenHeadController final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.Interactions.SirenHeadController";
  static void Bind(engine::Registry& r);

  // Its animator's parameters.
  static const int Move;
  static const int MoveSpeed;
  static const int Kick;

  // The guard it kills, by the name of its scene object.
  static constexpr std::string_view kGuard = "Soldier_triangle";

  // Bound to its capture: starts the walk and makes its guard impossible to capture.
  void OnCapture();

  void Validate() const override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  void FindOwnParts();
  void KillSoldier();

  Input::MoveVectorSources _moveVectors;
  engine::Ref<engine::Animator> ani;
  const float _moveSpeed = 6.8f;    // world units per second
  const float _rotateSpeed = 25.f;  // radians per second
  engine::Ref<engine::RigidBody> rb;
  bool _killSoldier = false;
  engine::Ref<engine::Object> soldier;
  std::vector<engine::Ref<engine::Object>> disableOnSoldierDead;
  std::vector<engine::Ref<engine::Object>> enableOnSoldierDead;
  engine::EventHook onKillSolider;
};

}  // namespace Gameplay::Interactions
