#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Registry;
class NavigationSystem;

// Walks its object over the navigation mesh with the crowd: each frame the crowd moves the
// object's transform (x and z from the crowd, y from the mesh: the object's origin is its feet)
// and turns it to face where it walks. Near the goal it brakes with its acceleration and stops
// within stoppingDistance (velocity 0). Disabled, it leaves the crowd and stands still; enabled
// again, it rejoins the mesh where it stands, with no destination. Code that moves the
// transform teleports the agent. A RigidBody on the object should be kinematic: it then
// follows the transform; without one, the object's colliders still take part in triggers.
class NavAgent final : public Component {
 public:
  static constexpr std::string_view kTypeName = "NavAgent";
  static void Bind(Registry& r);

  // Tuning, read every frame (world units, seconds, degrees).
  float speed = 3.5f;          // top speed
  float acceleration = 8.f;    // how fast it gets up to speed and brakes
  float angularSpeed = 360.f;  // how fast it turns to face its velocity
  float stoppingDistance = 0.f;
  float radius = 0.4f;  // for keeping clear of other agents; the mesh is built for one radius
  float height = 1.8f;

  // Walks to the point of the mesh nearest to `target`, or as near to it as the mesh allows
  // when that point cannot be reached. False (and nothing changes) when the agent is disabled
  // or not on a mesh.
  bool SetDestination(Vec3 target);
  // Scene hooks: walk to where `target` stands now (a snapshot; it is not followed).
  void SetDestinationTo(Transform* target);
  // The point walked to (on the mesh); the agent's own position when it has no path.
  Vec3 destination() const;
  Vec3 velocity() const { return velocity_; }
  // Length of the path left from the agent's position to the goal; 0 with no path.
  float remainingDistance() const { return remaining_; }
  // From SetDestination until the agent is disabled or its path fails; stays true on arrival.
  bool hasPath() const { return hasPath_; }
  // In the crowd: enabled and placed on a mesh.
  bool isOnMesh() const { return crowdIndex_ >= 0; }

  void Validate() const override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class NavigationSystem;
  NavigationSystem* system() const;

  int crowdIndex_ = -1;
  Vec3 destination_{0.f};
  Vec3 velocity_{0.f};
  float remaining_ = 0.f;
  bool hasPath_ = false;
  bool arrived_ = false;
  // Where the crowd last put the transform; anything else there means code moved it.
  Vec3 placedAt_{0.f};
};

}  // namespace engine
