/*
 * Sends a navigation agent to a point and turns its walking state into animation triggers and
 * events. Update compares AgentIsMoving with the remembered _isMoving and acts only when they
 * differ; a change to standing goes on to Stopped, which fires the first hook at once and
 * schedules the second.
 */
#include "game/movement/nav_mesh_agent_moving.hpp"

#include <stdexcept>
#include <string>

#include "engine/animation/animator.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/navigation/nav_agent.hpp"
#include "engine/scene/registry.hpp"

namespace Movement {

using Gameplay::AnimatorConstants;

void NavMeshAgentMoving::Bind(engine::Registry& r) {
  r.Type<NavMeshAgentMoving>()
      .Field("destination", &NavMeshAgentMoving::destination)
      .Required("agent", &NavMeshAgentMoving::agent)
      .Required("ani", &NavMeshAgentMoving::ani)
      .Field("animationOnStop", &NavMeshAgentMoving::animationOnStop)
      .Field("OnAnimationStop", &NavMeshAgentMoving::OnAnimationStop)
      .Field("OnAnimationStopSec", &NavMeshAgentMoving::OnAnimationStopSec)
      .Method("SetDestination", &NavMeshAgentMoving::SetDestination)
      .Method("SetSpeed", &NavMeshAgentMoving::SetSpeed)
      .Method("SetAnimationOnStop", &NavMeshAgentMoving::SetAnimationOnStop);
}

// A number out of range would otherwise throw at the first stop, in the middle of a frame.
void NavMeshAgentMoving::Validate() const {
  // Called only for its range check: the result is dropped, and the exception is rethrown as an
  // error that names the field.
  try {
    AnimatorConstants::GetAnimationHash(animationOnStop);
  } catch (const std::out_of_range& e) {
    throw engine::FieldError(std::string("animationOnStop: ") + e.what());
  }
}

void NavMeshAgentMoving::SetDestination(engine::Transform* destiny) {
  engine::NavAgent* walker = agent.Get();
  if (!destiny || !walker || !walker->enabled()) return;
  const engine::Vec3 point = destiny->position();
  walker->SetDestination(point);
  destination = destiny;
  if (object().Traced())
    world().trace().Emit(
        "agent", object().id(),
        {{"value", "destination"}, {"target", destiny->object().id()}, {"point", {point.x, point.y, point.z}}});
}

void NavMeshAgentMoving::SetSpeed(float speed) { agent->speed = speed; }

void NavMeshAgentMoving::SetAnimationOnStop(AnimatorConstants::Animations anim) { animationOnStop = anim; }

void NavMeshAgentMoving::Start() {
  // A destination set beforehand goes through SetDestination too, so the same checks on the agent
  // apply to it.
  if (engine::Transform* target = destination.Get()) SetDestination(target);
}

bool NavMeshAgentMoving::AgentIsMoving() const {
  // Both must hold: with a stopping distance of 2, the walker is moving only above speed 0.3 and
  // with more than 2.2 left to go.
  return glm::length(agent->velocity()) > kMovingSpeed &&
         agent->remainingDistance() > kArrivedSlack * agent->stoppingDistance;
}

void NavMeshAgentMoving::Update() {
  const bool moving = AgentIsMoving();
  // _isMoving begins false, so a walker that stands still from the beginning fires no stop.
  if (moving == _isMoving) return;
  _isMoving = moving;
  ani->SetTrigger(AnimatorConstants::Move);
  if (!moving) Stopped();
}

void NavMeshAgentMoving::Stopped() {
  ani->SetTrigger(AnimatorConstants::GetAnimationHash(animationOnStop));
  if (object().Traced()) world().trace().Emit("agent", object().id(), {{"value", "stop"}});
  OnAnimationStop.Invoke();
  // Only the latest stop's second hook is still wanted.
  _disposable.Stop();
  // Keeping the subscription lets the next stop cancel a pending call: stops at 0 s and 0.6 s fire
  // this hook once, at about 1.6 s.
  _disposable = world().scheduler().After(kStopSecDelay, this, [this] { OnAnimationStopSec.Invoke(); });
}

}  // namespace Movement
