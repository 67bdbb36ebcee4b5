#pragma once
#include <string_view>

#include "engine/core/ref.hpp"
#include "game/input/i_vector.hpp"
#include "game/movement/mono_cache.hpp"
#include "game/movement/steering.hpp"

namespace engine {
class Animator;
class Registry;
class RigidBody;
}  // namespace engine

namespace Movement {

// Steers a body from its move-vector sources: turns toward the input at a fixed rate and
// runs once it roughly faces that way; switches its animation between Move and Idle.
class CharacterMovement final : public MonoCache {
 public:
  static constexpr std::string_view kTypeName = "Movement.CharacterMovement";
  static void Bind(engine::Registry& r);

  // Freezes every body at once; set by a loss, cleared by level loads. Outlives scenes.
  static inline bool Locked = false;

  // The body it drives must be on the same object.
  void Validate() const override;
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  // Every update reads all of these but `ani`: they end within the first 192 bytes, which the
  // frame's update loop asks for ahead.
  const float _moveSpeed = 6.8f;  // world units per second
  bool _isMoving = false;
  TurnRate _rotateSpeed{25.f};  // radians per second
  Input::MoveVectorSources _moveVectors;
  engine::Ref<engine::RigidBody> rb;
  engine::Ref<engine::Animator> ani;  // read only when the character starts or stops
};

}  // namespace Movement
