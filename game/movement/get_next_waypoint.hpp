#pragma once
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Registry;
class Transform;
}  // namespace engine

namespace Movement {

class NavMeshAgentMoving;

// Sends the walker on its own object round a closed patrol route, one point per call.
class GetNextWaypoint final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Movement.GetNextWaypoint";
  static void Bind(engine::Registry& r);

  // A point this close to the walker is not walked to.
  static constexpr float kNearEnough = 2.f;

  // Does nothing once `locked`.
  void SetNextWaypoint();

  // The route needs a point, and the object a NavMeshAgentMoving.
  void Validate() const override;
  void Awake() override;

  std::vector<engine::Ref<engine::Transform>> waypoints;  // point 0 is where the walker starts
  bool locked = false;

 private:
  int index = 0;  // the point last walked to
  int possibleIndex = 0;
  engine::Ref<NavMeshAgentMoving> _move;
};

}  // namespace Movement
