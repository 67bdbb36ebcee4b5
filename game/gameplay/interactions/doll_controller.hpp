#pragma once
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "game/gameplay/level_scripts/level_script.hpp"
#include "game/input/i_vector.hpp"

namespace engine {
class Animator;
class Registry;
class RigidBody;
}  // namespace engine

namespace Gameplay::Interactions {

// ---- what the possessable creatures share

// One frame of a creature's walk, steered as every body is (Movement::Steer). Returns the walk
// blend for the animator's MoveSpeed: |x| + |y| of the input, at most 1.
float WalkStep(engine::Transform& body, engine::RigidBody& rb, engine::Vec2 input, float dt, float moveSpeed,
               float rotateSpeed);

// The object whose collider is straight ahead of `body` at kick height, within kick reach;
// null when there is none (or no physics).
engine::Object* ObjectAhead(const engine::Transform& body);

// ---- the doll

// The level a doll reports its kicks to: the green light level's script derives from it.
class DollLevel : public LevelScripts::LevelScript {
 public:
  // The script scene files point a doll at.
  static constexpr std::string_view kTypeName = "Gameplay.LevelScripts.LevelGreenLight";

  virtual void KillLeftSoldier() = 0;
  virtual void KillRightSoldier() = 0;
  virtual void BothSoldiersKilled() = 0;
};

// The green light level's doll. Switched off until its capture; then the player steers it,
// and it kicks each of the two guards it walks straight up to, telling the level at once.
// Once both are down it says so, 1.5 s after the kick that completes the pair, and stops.
class DollController final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.Interactions.DollController";
  static void Bind(engine::Registry& r);

  // Its animator's parameters.
  static const int Capture;
  static const int MoveSpeed;
  static const int Move;
  static const int Kick;

  // The guards, by the names of their scene objects.
  static constexpr std::string_view kLeftGuard = "Soldier_triangle (1)";
  static constexpr std::string_view kRightGuard = "Soldier_triangle";
  static constexpr double kWalkDelay = 1.0;
  static constexpr double kBothDownDelay = 1.5;

  void LookAtPlayers();
  // Plays the capture now; a second later the body gets its walking mass and starts walking.
  void CaptureDoll();

  void Validate() const override;
  void Start() override;
  void Update() override;

 private:
  // Kicks the guard `hit` names, if it is one not yet kicked; false otherwise.
  bool KickGuard(std::string_view hit);
  void ReportBothDown();

  engine::Ref<engine::Animator> ani;
  Input::MoveVectorSources _moveVectors;
  bool leftShoot = false;
  bool rightShoot = false;
  // Left out where no level listens (a test scene): the doll still kicks, and reports nothing.
  engine::Ref<DollLevel> lvl;
  const float _moveSpeed = 6.8f;    // world units per second
  const float _rotateSpeed = 25.f;  // radians per second
  engine::Ref<engine::RigidBody> rb;
};

}  // namespace Gameplay::Interactions
