#pragma once
// The trigger colliders in the physics world and what overlaps each, step by step (internal
// to engine/physics): after each step it tells enter, stay and exit apart and delivers them
// to the components of each trigger's own object.
//
// The broadphase finds each trigger's candidates for it: it searches its trees for a box only
// when the box changes, and hands the tracker every pair with a trigger in it instead of keeping
// the pair (triggers make no contacts). A candidate is dropped once the two boxes part, as the
// broadphase drops its own pairs. The triggers are then looked at on a pool of threads, each on
// its own; their news is delivered on the calling thread, trigger by trigger in collider order,
// whatever the thread count.
#include <cstdint>
#include <memory>
#include <vector>

class btBroadphaseProxy;
class btCollisionObject;
class btOverlappingPairCache;

namespace engine {

class Collider;
class World;
class WorkerPool;

class TriggerTracker {
 public:
  // `pool` outlives this.
  explicit TriggerTracker(WorkerPool& pool);
  ~TriggerTracker();

  // The pair cache the world's broadphase is to be built on; it lives as long as the tracker.
  btOverlappingPairCache& pairCache();

  // The trigger's collision object is about to enter the world (again, after a rebuild of its
  // object): linked first, so that the broadphase's first search of it is heard.
  void Link(Collider& trigger, btCollisionObject& object);
  // Its collision object left the world. What it overlapped is kept until DropUnlinked, so
  // that a rebuild in between reads as a stay, not an exit and an enter.
  void Unlink(const Collider& trigger);
  void DropUnlinked();
  void Clear();

  // This step's overlaps against the last step's.
  void Update();
  // The step's messages, with world.time().deltaTime set to the step's delta.
  void Deliver(World& world);

 private:
  struct State;
  struct Event;
  class PairCache;

  State* Find(uint64_t serial);
  struct ByObject;
  State* FindByObject(const btCollisionObject* object);
  // The broadphase's boxes of `trigger` and `other` overlap, newly or again.
  void Meet(const btBroadphaseProxy& trigger, const btBroadphaseProxy& other);
  // The proxy is leaving the broadphase.
  void Forget(const btBroadphaseProxy& proxy);
  static void Update(State& state, std::vector<Collider*>& touching);
  static void Deliver(const Event& event);

  WorkerPool& pool_;
  std::unique_ptr<PairCache> pairCache_;
  // By serial (collider order), and the linked ones again by collision object.
  std::vector<std::unique_ptr<State>> states_;
  std::vector<State*> byObject_;
  std::vector<std::vector<Collider*>> touching_;  // by thread slot, kept to reuse its storage
  // The step's news of every trigger, in their order: receivers may add and drop triggers.
  std::vector<Event> events_;
};

}  // namespace engine
