#pragma once
// The trigger colliders in the physics world and what overlaps each, step by step (internal
// to engine/physics): after each step it tells enter, stay and exit apart and delivers them
// to the components of each trigger's own object. The triggers are looked at on a pool of
// threads, each on its own; their news is delivered on the calling thread, trigger by trigger
// in collider order, whatever the thread count.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <cstdint>
#include <memory>
#include <vector>

class btDbvtBroadphase;
class btCollisionObject;

namespace engine {

class Collider;
class World;
class WorkerPool;

class TriggerTracker {
 public:
  // `pool` outlives this.
  explicit TriggerTracker(WorkerPool& pool);
  ~TriggerTracker();

  // The trigger's collision object is in the world (again, after a rebuild of its object).
  void Link(Collider& trigger, btCollisionObject& object);
  // Its collision object left the world. What it overlapped is kept until DropUnlinked, so
  // that a rebuild in between reads as a stay, not an exit and an enter.
  void Unlink(const Collider& trigger);
  void DropUnlinked();
  void Clear();

  // This step's overlaps against the last step's, read from the broadphase's trees.
  void Update(btDbvtBroadphase& broadphase);
  // The step's messages, with world.time().deltaTime set to the step's delta.
  void Deliver(World& world);

 private:
  struct State;
  struct Event;
  // What a thread looking at a trigger works in, kept to reuse its storage.
  struct Scratch {
    std::vector<Collider*> touching;
    btNodeStack nodes;
  };

  State* Find(uint64_t serial);
  static void Update(State& state, btDbvtBroadphase& broadphase, Scratch& scratch);
  static void Deliver(const Event& event);

  WorkerPool& pool_;
  // By serial (collider order).
  std::vector<std::unique_ptr<State>> states_;
  std::vector<Scratch> scratch_;  // by thread slot
  // The step's news of every trigger, in their order: receivers may add and drop triggers.
  std::vector<Event> events_;
};

}  // namespace engine
