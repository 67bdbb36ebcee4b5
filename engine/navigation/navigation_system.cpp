#include "engine/navigation/navigation_system.hpp"

#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/navigation/nav_agent.hpp"
#include "engine/navigation/nav_bake.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

namespace {

constexpr float kMaxAgentRadius = 1.f;
constexpr float kMinAgentSize = 0.05f;
constexpr int kMaxStraightPath = 256;
// How far from an agent's feet the mesh may be for it to join there.
constexpr Vec3 kPlacementReach{1.f, 2.f, 1.f};
// An agent this close beyond its stopping distance has arrived; pushed away by more than the
// second, it walks back. The gap keeps it from twitching between walking and standing.
constexpr float kArrivalSlack = 0.01f;
constexpr float kResumeSlack = 0.25f;
// Moving slower than this, an agent keeps the way it faces.
constexpr float kTurnMinSpeed = 0.1f;
constexpr float kMovedTolerance = 1e-4f;
// Within this of its stopping point an agent heads straight for it, without steering round
// the others: their avoidance samples too coarsely at walking pace to land on a point.
constexpr float kFinalApproach = 1.f;

constexpr unsigned char kAgentFlags =
    DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;

Vec3 ToVec3(const float* v) { return Vec3(v[0], v[1], v[2]); }

bool IsPlanning(const dtCrowdAgent& agent) {
  bool waiting = agent.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                 agent.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                 agent.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
  // A replan keeps the old corridor until the new one is ready.
  return waiting && !agent.targetReplan;
}

// The crowd by itself slows an agent over the last two radii of its path, in proportion to
// the distance left; this is that factor (1 while further away).
float CrowdSlowdown(const dtCrowdAgent& agent) {
  if (agent.ncorners == 0 || !(agent.cornerFlags[agent.ncorners - 1] & DT_STRAIGHTPATH_END)) return 1.f;
  const float* end = &agent.cornerVerts[(agent.ncorners - 1) * 3];
  float left = std::hypot(end[0] - agent.npos[0], end[2] - agent.npos[2]);
  return std::clamp(left / (2.f * agent.params.radius), 0.f, 1.f);
}

void StopDead(dtCrowdAgent& agent) {
  for (float* v : {agent.vel, agent.dvel, agent.nvel}) v[0] = v[1] = v[2] = 0.f;
}

// `rotation` turned about the vertical, by at most maxDegrees, toward facing `direction`.
Quat TurnToward(Quat rotation, Vec3 direction, float maxDegrees) {
  Vec3 flatForward = Normalise(Vec3((rotation * kWorldForward).x, 0.f, (rotation * kWorldForward).z));
  Vec3 flatDirection = Normalise(Vec3(direction.x, 0.f, direction.z));
  if (flatForward == Vec3(0.f)) return LookRotation(flatDirection);
  return LookRotation(RotateTowards(flatForward, flatDirection, glm::radians(maxDegrees)));
}

}  // namespace

void NavigationSystem::CrowdFreer::operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }

NavigationSystem::NavigationSystem(World& world, NavMeshSettings settings)
    : world_(world), settings_(settings), straightPath_(kMaxStraightPath * 3) {}

NavigationSystem::~NavigationSystem() = default;

// ---- building

void NavigationSystem::Rebuild() {
  for (const Ref<NavAgent>& ref : agents_)
    if (NavAgent* agent = ref.Get()) RemoveFromCrowd(*agent);
  crowd_.reset();
  mesh_.reset();
  BuildMesh();
  for (const Ref<NavAgent>& ref : agents_) {
    NavAgent* agent = ref.Get();
    if (!agent) continue;
    bool walking = agent->hasPath_;
    agent->hasPath_ = false;
    agent->remaining_ = 0.f;
    if (crowd_ && Place(*agent, true) && walking) SetDestination(*agent, agent->destination_);
  }
}

void NavigationSystem::BuildMesh() {
  boxes_ = CollectNavBoxes(world_);
  const bool anyFloor =
      std::any_of(boxes_.begin(), boxes_.end(), [](const NavBox& b) { return b.area == Collider::NavArea::Walkable; });
  try {
    mesh_ = anyFloor ? ReadBake() : nullptr;
    meshIsBaked_ = mesh_ != nullptr;
    if (!mesh_) mesh_ = NavMesh::Build(boxes_, settings_);
  } catch (const NavMeshError& e) {
    world_.log().Error(e.what());
    return;
  }
  if (!mesh_) {
    if (anyFloor)
      world_.log().Error("navigation mesh: the walkable colliders leave no room for an agent of radius " +
                         std::to_string(settings_.agentRadius) + " and height " +
                         std::to_string(settings_.agentHeight));
    else if (world_.FindComponent<NavAgent>())
      world_.log().Error(
          "navigation mesh: no collider has \"navigation\": \"walkable\"; the NavAgents will stand still");
    return;
  }
  crowd_.reset(dtAllocCrowd());
  if (!crowd_ || !crowd_->init(kMaxAgents, kMaxAgentRadius, &mesh_->detour())) {
    world_.log().Error("navigation: Detour could not make the crowd");
    crowd_.reset();
    mesh_.reset();
    return;
  }
  // Fewer velocity samples than Detour's default: plenty for a handful of walkers.
  dtObstacleAvoidanceParams avoidance = *crowd_->getObstacleAvoidanceParams(0);
  avoidance.adaptiveDivs = 5;
  avoidance.adaptiveRings = 2;
  avoidance.adaptiveDepth = 2;
  crowd_->setObstacleAvoidanceParams(0, &avoidance);
}

std::unique_ptr<NavMesh> NavigationSystem::ReadBake() const {
  if (world_.sceneFile().empty()) return nullptr;
  const std::filesystem::path file = NavBakeFileFor(world_.sceneFile());
  try {
    std::optional<NavBake> bake = ReadNavBake(file);
    if (!bake) return nullptr;
    if (bake->key != NavBakeKey(boxes_, settings_))
      throw NavBakeError("made of other floors or obstacles than the scene has now (bake_navmesh makes it again)");
    return NavMesh::FromData(bake->data);
  } catch (const std::runtime_error& e) {  // NavBakeError, or a NavMeshError from Detour
    world_.log().Error(file.string() + ": " + e.what() + "; the navigation mesh is built at load instead");
    return nullptr;
  }
}

void NavigationSystem::SceneUnloading() {
  for (const Ref<NavAgent>& ref : agents_)
    if (NavAgent* agent = ref.Get()) RemoveFromCrowd(*agent);
  crowd_.reset();
  mesh_.reset();
}

// ---- agents joining and leaving

void NavigationSystem::Join(NavAgent& agent) {
  if (std::find(agents_.begin(), agents_.end(), Ref<NavAgent>(&agent)) != agents_.end()) return;
  agents_.push_back(&agent);
  agent.hasPath_ = false;
  if (crowd_) Place(agent, true);
}

void NavigationSystem::Leave(NavAgent& agent) {
  RemoveFromCrowd(agent);
  agent.hasPath_ = false;
  agent.remaining_ = 0.f;
  std::erase(agents_, Ref<NavAgent>(&agent));
}

void NavigationSystem::ReleaseColliders(NavAgent& agent) { SetCollidersMoving(agent, false); }

void NavigationSystem::SetCollidersMoving(NavAgent& agent, bool moving) {
  PhysicsSystem* physics = world_.FindSystem<PhysicsSystem>();
  if (!physics) return;
  for (const auto& component : agent.object().components())
    if (auto* collider = dynamic_cast<Collider*>(component.get())) physics->SetKinematicMover(*collider, moving);
}

bool NavigationSystem::Place(NavAgent& agent, bool reportFailure) {
  Vec3 feet = agent.transform().position();
  std::optional<NavPoint> spot = mesh_->FindNearest(feet, kPlacementReach);
  int index = -1;
  if (spot) {
    dtCrowdAgentParams params = ParamsFor(agent, nullptr);
    index = crowd_->addAgent(&spot->position.x, &params);
  }
  if (index < 0) {
    if (reportFailure)
      world_.log().Error("NavAgent on \"" + agent.object().id() + "\": " +
                         (spot ? "the crowd is full (" + std::to_string(kMaxAgents) + " agents)"
                               : std::string("not close enough to the navigation mesh to walk on it")));
    return false;
  }
  agent.crowdIndex_ = index;
  // Colliders are marked here rather than on enabling: a scene's components are all in place
  // by the time agents go on the mesh.
  SetCollidersMoving(agent, true);
  agent.velocity_ = Vec3(0.f);
  agent.arrived_ = false;
  agent.transform().SetPosition(spot->position);
  agent.placedAt_ = agent.transform().position();
  return true;
}

void NavigationSystem::RemoveFromCrowd(NavAgent& agent) {
  if (crowd_ && agent.crowdIndex_ >= 0) crowd_->removeAgent(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
  agent.velocity_ = Vec3(0.f);
}

// Code moved the transform: the agent starts again from there, still heading for its goal.
// Moved off the mesh (onto a vehicle, say), it waits off the crowd until brought back.
void NavigationSystem::Teleport(NavAgent& agent) {
  bool walking = agent.hasPath_;
  RemoveFromCrowd(agent);
  agent.hasPath_ = false;
  if (Place(agent, false) && walking) SetDestination(agent, agent.destination_);
}

bool NavigationSystem::SetDestination(NavAgent& agent, Vec3 target) {
  if (!crowd_ || !agent.isOnMesh()) return false;
  std::optional<NavPoint> goal =
      mesh_->NearestReachable(crowd_->getAgent(agent.crowdIndex_)->corridor.getFirstPoly(), target);
  if (!goal || !crowd_->requestMoveTarget(agent.crowdIndex_, goal->poly, &goal->position.x)) return false;
  agent.destination_ = goal->position;
  agent.hasPath_ = true;
  agent.arrived_ = false;
  // Until the crowd has planned the path, the straight line is the best guess.
  agent.remaining_ = glm::distance(agent.placedAt_, goal->position);
  return true;
}

// ---- the frame

void NavigationSystem::Step(float dt) {
  if (!crowd_ || dt <= 0.f) return;
  for (const Ref<NavAgent>& ref : agents_)
    if (NavAgent* agent = ref.Get()) PrepareAgent(*agent);
  crowd_->update(dt, nullptr);
  for (const Ref<NavAgent>& ref : agents_)
    if (NavAgent* agent = ref.Get()) FollowCrowd(*agent, dt);
}

void NavigationSystem::PrepareAgent(NavAgent& agent) {
  if (!agent.isOnMesh()) {
    if (!Place(agent, false)) return;  // reported when it joined
  } else if (glm::distance(agent.transform().position(), agent.placedAt_) > kMovedTolerance) {
    Teleport(agent);
    if (!agent.isOnMesh()) return;
  }
  dtCrowdAgentParams params = ParamsFor(agent, crowd_->getAgent(agent.crowdIndex_));
  crowd_->updateAgentParameters(agent.crowdIndex_, &params);
}

dtCrowdAgentParams NavigationSystem::ParamsFor(const NavAgent& agent, const dtCrowdAgent* walking) const {
  dtCrowdAgentParams params{};
  params.radius = std::max(agent.radius, kMinAgentSize);
  params.height = std::max(agent.height, kMinAgentSize);
  params.maxAcceleration = std::max(agent.acceleration, 0.f);
  params.maxSpeed = std::max(agent.speed, 0.f);
  params.collisionQueryRange = params.radius * 12.f;
  params.pathOptimizationRange = params.radius * 30.f;
  params.separationWeight = 2.f;
  params.updateFlags = kAgentFlags;
  if (!walking) return params;

  // Brake so as to come to rest at the stopping distance: no faster than the speed from which
  // the agent's acceleration stops it in the distance left. The crowd's own slowing on top
  // would make it crawl the last steps, so the braking speed is what the crowd ends up with.
  float distanceToStop = std::max(agent.remaining_ - std::max(agent.stoppingDistance, 0.f), 0.f);
  if (agent.arrived_) {
    params.maxSpeed = 0.f;
  } else if (agent.hasPath_) {
    float braking = std::sqrt(2.f * params.maxAcceleration * distanceToStop);
    params.maxSpeed = std::min(params.maxSpeed, braking) / std::max(CrowdSlowdown(*walking), 0.01f);
  }
  // Steering round others is for when there are others; the mesh already keeps agents an
  // agent radius from walls, and avoiding those again would slow them beside every wall.
  bool finalApproach = agent.hasPath_ && distanceToStop < kFinalApproach;
  if (walking->nneis > 0 && !finalApproach) params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  return params;
}

void NavigationSystem::FollowCrowd(NavAgent& agent, float dt) {
  if (!agent.isOnMesh()) return;
  dtCrowdAgent& crowdAgent = *crowd_->getEditableAgent(agent.crowdIndex_);
  if (crowdAgent.targetState == DT_CROWDAGENT_TARGET_FAILED) agent.hasPath_ = false;
  agent.remaining_ = agent.hasPath_ ? PathLength(crowdAgent) : 0.f;
  ApplyArrival(agent, crowdAgent);
  agent.velocity_ = ToVec3(crowdAgent.vel);

  Transform& transform = agent.transform();
  Vec3 position = ToVec3(crowdAgent.npos);
  if (glm::distance(position, agent.placedAt_) > kMovedTolerance) {
    transform.SetPosition(position);
    agent.placedAt_ = transform.position();
  }
  Vec3 flatVelocity(agent.velocity_.x, 0.f, agent.velocity_.z);
  if (glm::length(flatVelocity) > kTurnMinSpeed && AngleBetween(transform.forward(), flatVelocity) > 0.01f)
    transform.SetRotation(TurnToward(transform.rotation(), flatVelocity, std::max(agent.angularSpeed, 0.f) * dt));
}

void NavigationSystem::ApplyArrival(NavAgent& agent, dtCrowdAgent& crowdAgent) {
  if (!agent.hasPath_ || crowdAgent.targetState != DT_CROWDAGENT_TARGET_VALID) return;
  float stop = std::max(agent.stoppingDistance, 0.f);
  agent.arrived_ = agent.remaining_ <= stop + (agent.arrived_ ? kResumeSlack : kArrivalSlack);
  if (agent.arrived_) StopDead(crowdAgent);
}

float NavigationSystem::PathLength(const dtCrowdAgent& crowdAgent) {
  if (IsPlanning(crowdAgent)) return glm::distance(ToVec3(crowdAgent.npos), ToVec3(crowdAgent.targetPos));
  const dtPathCorridor& corridor = crowdAgent.corridor;
  int count = 0;
  mesh_->query().findStraightPath(corridor.getPos(), corridor.getTarget(), corridor.getPath(), corridor.getPathCount(),
                                  straightPath_.data(), nullptr, nullptr, &count, kMaxStraightPath, 0);
  float length = 0.f;
  for (int i = 1; i < count; ++i)
    length += glm::distance(ToVec3(&straightPath_[(i - 1) * 3]), ToVec3(&straightPath_[i * 3]));
  return length;
}

}  // namespace engine
