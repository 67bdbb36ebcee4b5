/*
 * Picks the next point of a looped route and hands it to the walker that Awake found on the same
 * object. Each call moves on by at most one point.
 */
#include "game/movement/get_next_waypoint.hpp"

#include "engine/core/object.hpp"
#include "engine/scene/registry.hpp"
#include "game/movement/nav_mesh_agent_moving.hpp"

namespace Movement {

void GetNextWaypoint::Bind(engine::Registry& r) {
  r.Type<GetNextWaypoint>()
      .Required("waypoints", &GetNextWaypoint::waypoints)
      .Field("locked", &GetNextWaypoint::locked)
      .Method("SetNextWaypoint", &GetNextWaypoint::SetNextWaypoint);
}

void GetNextWaypoint::Validate() const {
  if (waypoints.empty()) throw engine::FieldError("waypoints: the route needs at least one point");
  if (!GetComponent<NavMeshAgentMoving>())
    throw engine::FieldError("_move: the object has no Movement.NavMeshAgentMoving");
}

void GetNextWaypoint::Awake() { _move = GetComponent<NavMeshAgentMoving>(); }

void GetNextWaypoint::SetNextWaypoint() {
  if (locked) return;
  possibleIndex = index + 1;
  // Wraps to the start: with 3 points, index 2 gives 3, which becomes 0.
  if (possibleIndex >= static_cast<int>(waypoints.size())) possibleIndex = 0;
  engine::Transform* next = waypoints[possibleIndex].Get();
  // A destroyed point, or a walker gone from the object, leaves nothing to walk.
  NavMeshAgentMoving* walker = _move.Get();
  if (!next || !walker) return;
  // index advances only past this check, so a call made too near the next point changes nothing
  // and a later call tries that point again.
  if (glm::distance(transform().position(), next->position()) < kNearEnough) return;
  index = possibleIndex;
  walker->SetDestination(next);
}

}  // namespace Movement
