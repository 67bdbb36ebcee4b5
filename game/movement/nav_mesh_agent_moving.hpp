#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/event_hook.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scheduler.hpp"
#include "game/gameplay/animator_constants.hpp"

namespace engine {
class Animator;
class NavAgent;
class Registry;
class Transform;
}  // namespace engine

namespace Movement {

// A walker on the navigation mesh: watches its agent each frame, fires Move whenever it
// starts or stops walking, and on stopping fires its stop animation and two hooks, the
// second a second later (level scripts chain their sequences on them).
class NavMeshAgentMoving final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Movement.NavMeshAgentMoving";
  static void Bind(engine::Registry& r);

  // Walking below this speed counts as stopped, wherever the goal is.
  static constexpr float kMovingSpeed = 0.3f;
  // Within this multiple of the stopping distance the walker counts as arrived.
  static constexpr float kArrivedSlack = 1.1f;
  static constexpr double kStopSecDelay = 1.0;

  // Walks to where `destiny` stands now (it is not followed); ignored while the agent is
  // missing or disabled, and `destination` keeps its old value then.
  void SetDestination(engine::Transform* destiny);
  void SetSpeed(float speed);
  // Takes effect at the next stop.
  void SetAnimationOnStop(Gameplay::AnimatorConstants::Animations anim);

  void Validate() const override;
  void Start() override;
  void Update() override;

  engine::EventHook OnAnimationStop;
  engine::EventHook OnAnimationStopSec;

 private:
  bool AgentIsMoving() const;
  void Stopped();

  engine::Ref<engine::Transform> destination;
  engine::Ref<engine::NavAgent> agent;
  engine::Ref<engine::Animator> ani;
  Gameplay::AnimatorConstants::Animations animationOnStop = Gameplay::AnimatorConstants::Animations::Move;
  engine::Subscription _disposable;
  bool _isMoving = false;
};

}  // namespace Movement
