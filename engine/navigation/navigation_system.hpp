#pragma once
// The navigation mesh of the current scene and the crowd that walks its NavAgents.
#include <memory>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "engine/navigation/nav_mesh.hpp"

class dtCrowd;
struct dtCrowdAgent;
struct dtCrowdAgentParams;

namespace engine {

class NavAgent;
class Registry;

// Makes the navigation mesh when a scene is built and walks the NavAgents on it every frame
// (FramePhase::Navigation: after physics, before the components' Update).
//
// Scene files choose the colliders the mesh is made of with the collider field "navigation":
//   "walkable"  a floor: the upward faces of the volume are walked on;
//   "obstacle"  carved out of the floors under and around it, widened by the agent radius.
// Colliders without the field, trigger volumes, disabled colliders and those of inactive
// objects are left out. With no walkable collider there is no mesh and agents stand still.
// The mesh is made once; moving a floor or obstacle later does not change it (see Rebuild).
// A scene file's mesh is read from its bake (NavBakeFileFor) when that was made of the same
// colliders, and built from them otherwise; a bake that is there but cannot be used is
// reported in one log line.
class NavigationSystem final : public System {
 public:
  static constexpr int kMaxAgents = 256;

  explicit NavigationSystem(World& world, NavMeshSettings settings = {});
  ~NavigationSystem() override;

  void Step(float dt) override;
  void SceneBuilt() override { Rebuild(); }
  void SceneUnloading() override;

  // Makes the mesh again from the scene's colliders and puts the enabled agents back on it,
  // still walking to their destinations (for scenes made in code, and tests).
  void Rebuild();
  // Null while there is nothing to walk on.
  const NavMesh* mesh() const { return mesh_.get(); }
  // The boxes the mesh was made of, and whether it was read from the scene's bake.
  const std::vector<NavBox>& boxes() const { return boxes_; }
  bool meshIsBaked() const { return mesh_ && meshIsBaked_; }
  const NavMeshSettings& settings() const { return settings_; }

  // ---- used by NavAgent
  void Join(NavAgent& agent);
  void Leave(NavAgent& agent);
  bool SetDestination(NavAgent& agent, Vec3 target);
  // Its object's colliders stop counting as moving for trigger pairs (the agent is removed).
  void ReleaseColliders(NavAgent& agent);

 private:
  struct CrowdFreer {
    void operator()(dtCrowd* crowd) const;
  };

  void BuildMesh();
  // The mesh of the scene's bake; null when it has none or it cannot be used.
  std::unique_ptr<NavMesh> ReadBake() const;
  // Puts the agent in the crowd at the point of the mesh nearest its feet.
  bool Place(NavAgent& agent, bool reportFailure);
  void RemoveFromCrowd(NavAgent& agent);
  void Teleport(NavAgent& agent);
  void PrepareAgent(NavAgent& agent);
  void FollowCrowd(NavAgent& agent, float dt);
  void ApplyArrival(NavAgent& agent, dtCrowdAgent& crowdAgent);
  // `walking`: the agent's state in the crowd, null before it joins.
  dtCrowdAgentParams ParamsFor(const NavAgent& agent, const dtCrowdAgent* walking) const;
  float PathLength(const dtCrowdAgent& crowdAgent);
  void SetCollidersMoving(NavAgent& agent, bool moving);

  World& world_;
  NavMeshSettings settings_;
  std::vector<NavBox> boxes_;
  std::unique_ptr<NavMesh> mesh_;
  bool meshIsBaked_ = false;
  std::unique_ptr<dtCrowd, CrowdFreer> crowd_;
  std::vector<Ref<NavAgent>> agents_;  // enabled agents, in the order they were enabled
  std::vector<float> straightPath_;    // reused by PathLength
};

// Adds a NavigationSystem to the world (FramePhase::Navigation) and takes in the agents that
// already exist; the mesh is built when a scene is built (or by Rebuild).
NavigationSystem& InstallNavigation(World& world);
// Registers NavAgent.
void RegisterNavigation(Registry& registry);

}  // namespace engine
