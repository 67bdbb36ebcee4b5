#pragma once
// The physics world of the current scene: Bullet rigid bodies and collision objects mirroring
// the scene's RigidBody and Collider components, stepped at a fixed rate, with trigger
// notifications and ray casts.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/world.hpp"

class btDbvtBroadphase;
struct btOverlapFilterCallback;
class btCollisionConfiguration;
class btDiscreteDynamicsWorld;

namespace engine {

class BodyStore;
class Collider;
class IslandSolvers;
class ParallelDispatcher;
class Registry;
class RigidBody;
class TriggerTracker;
class WorkerPool;

struct RaycastHit {
  Collider* collider = nullptr;  // hold a Ref to keep it past the current call
  Vec3 point{0.f};
  Vec3 normal{0.f};
  float distance = 0.f;
};

class PhysicsSystem final : public System {
 public:
  static constexpr Vec3 kGravity{0.f, -9.81f, 0.f};
  // A frame that stalls runs at most this many steps; the rest of its time is dropped.
  static constexpr int kMaxStepsPerFrame = 8;
  static constexpr int kMaxThreads = 64;

  // `threads` (1 to kMaxThreads, the calling thread included) share each step's collision tests
  // and contact solving; any count gives the same simulation, bit for bit.
  explicit PhysicsSystem(World& world, int threads = 1);
  ~PhysicsSystem() override;

  // Accumulates dt and runs the fixed steps it covers (Time::kFixedDeltaTime each). Each step:
  // transforms moved by code are pushed to their bodies, Bullet steps, dynamic bodies' poses
  // are written back, then trigger enter/stay/exit for that step are delivered with
  // world.time().deltaTime set to the step's delta.
  void Step(float dt) override;
  void SceneUnloading() override;

  // The nearest solid collider along the ray, skipping trigger volumes and any collider that
  // contains `origin`. `direction` need not be normalised; a zero direction hits nothing.
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction,
                                    float maxDistance = std::numeric_limits<float>::infinity());
  // Raycast from `from` to `to` (for particles and other short probes).
  std::optional<RaycastHit> SegmentCast(Vec3 from, Vec3 to);

  // Marks a collider moved by something other than a RigidBody (a navigation agent moving its
  // object's transform) as moving, so that it takes part in trigger pairs like a body does.
  void SetKinematicMover(Collider& collider, bool moving);

  // ---- used by Collider and RigidBody when they enter, leave or change
  // Rebuilds the Bullet side of one object from its components' current state.
  void Rebuild(Object& object);
  // Rebuilds an object and its descendants (whose colliders ride on its body, if it has one).
  void RebuildTree(Object& object);
  // Mass, kinematic flag, gravity, drag or rotation freeze changed.
  void BodySettingsChanged(RigidBody& body);
  // The body (in this world) holds a force for the coming steps.
  void HoldForce(RigidBody& body);
  // Reads the poses of objects moved by code, and the velocities code set, into Bullet (done
  // before every step and query).
  // `stepFollows`: a step runs next, and refreshes every body's bounds itself (no body sleeps),
  // so a moved body's are left to it.
  void SyncMovedTransforms(bool stepFollows = false);

  // Fixed steps run so far, counting the one in progress (1 during the first step's messages).
  int stepsRun() const { return stepsRun_; }
  int threads() const;
  // The threads its steps share their loops over (the physics benchmark steps raw Bullet on
  // them too, so that both sides of a comparison run on the same cores).
  WorkerPool& workers() const { return *workers_; }
  // Bullet's side of the world, to look at (tests compare its shapes and bodies).
  const btDiscreteDynamicsWorld& bulletWorld() const;
  // Steps whose collision tests were shared out over more than one thread (a step with few
  // pairs runs them on the calling thread alone).
  int parallelSteps() const;

 private:
  struct Part;
  struct ObjectEntry;

  // visit(i) for the entries in [begin, end), each one's memory asked for ahead of its turn, and
  // then what askAhead(entry) asks for.
  template <class AskAhead, class Visit>
  void VisitEntries(size_t begin, size_t end, const AskAhead& askAhead, const Visit& visit);
  // shared(entry) for every entry, on the pool; an entry it returns false for is left for
  // here(entry), on this thread afterwards, in entry order.
  template <class AskAhead, class Shared, class Here>
  void ShareOutEntries(const AskAhead& askAhead, const Shared& shared, const Here& here);
  void RunFixedStep();
  void ApplyHeldForces();
  void ReleaseHeldForces();
  void UnlistHeldForce(RigidBody& body);
  // Each returns whether it moved an object that has children, which may then need re-posing.
  bool WriteBackBodies();
  bool WriteBack(ObjectEntry& entry);
  void Build(ObjectEntry& entry);
  void BuildBody(ObjectEntry& entry);
  void ApplyBodySettings(ObjectEntry& entry);
  void Remove(ObjectEntry& entry);
  void RemoveAll();
  void CountRiders(int change);
  // A velocity set on its body since the last step goes to Bullet's body.
  void HandOverVelocity(ObjectEntry& entry);
  void Teleport(ObjectEntry& entry, bool stepFollows);
  // The object's world scale changed: its shapes, offsets and mass take the new size.
  void Resize(ObjectEntry& entry);
  // Mass and inertia for the body's kind and its shape's size now.
  void ApplyMass(ObjectEntry& entry);
  void MoveOwnObjects(ObjectEntry& entry);

  World& world_;
  std::unique_ptr<btCollisionConfiguration> collisionConfig_;
  std::unique_ptr<WorkerPool> workers_;
  std::unique_ptr<TriggerTracker> triggers_;  // before the broadphase: it holds its pair cache
  std::unique_ptr<ParallelDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<IslandSolvers> solver_;
  std::unique_ptr<btOverlapFilterCallback> ownBodyFilter_;
  std::unique_ptr<BodyStore> bodies_;  // before the entries: they give their bodies back to it

  // In the order objects first entered the physics world; the map finds them.
  std::vector<std::unique_ptr<ObjectEntry>> entries_;
  std::unordered_map<const Object*, ObjectEntry*> entryByObject_;
  std::vector<char> leftForHere_;         // by entry, for the loop in progress (not bits: threads write it)
  std::vector<RigidBody*> forcedBodies_;  // holding a force, each in the world

  // Declared last so that it goes first: its destructor still reads the bodies and broadphase.
  std::unique_ptr<btDiscreteDynamicsWorld> dynamicsWorld_;

  double accumulator_ = 0.0;
  uint64_t nextSerial_ = 0;
  int ridersInWorld_ = 0;
  int stepsRun_ = 0;
};

// The physics threads a run asked for: HAUNT_PHYSICS_THREADS (a whole number from 1 to
// PhysicsSystem::kMaxThreads) when set, else PhysicsThreadsOfMachine().
// Throws std::runtime_error naming the variable when its value is not such a number.
// A step of thousands of bodies waits mostly on memory, and each core more keeps more of it on
// the way; a level's few hundred stay on the stepping thread in most loops, whatever the count.
inline constexpr int kDefaultPhysicsThreads = 16;
int PhysicsThreadsFromEnvironment();
// The count when the variable is not set: the cores this process may run on, at most
// kDefaultPhysicsThreads.
int PhysicsThreadsOfMachine();

// Adds a PhysicsSystem to the world (FramePhase::Physics) and takes in colliders and bodies
// that already exist.
PhysicsSystem& InstallPhysics(World& world, int threads = PhysicsThreadsFromEnvironment());
// Registers RigidBody, BoxCollider, SphereCollider, CapsuleCollider and Collider::NavArea.
void RegisterPhysics(Registry& registry);

}  // namespace engine
