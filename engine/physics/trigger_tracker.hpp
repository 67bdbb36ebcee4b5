#pragma once
// The trigger colliders in the physics world and what overlaps each, step by step (internal
// to engine/physics): after each step it tells enter, stay and exit apart and delivers them
// to the components of each trigger's own object.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <cstdint>
#include <memory>
#include <vector>

class btDbvtBroadphase;
class btCollisionObject;

namespace engine {

class Collider;
class World;

class TriggerTracker {
 public:
  TriggerTracker();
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

  State* Find(uint64_t serial);
  void Update(State& state, btDbvtBroadphase& broadphase);
  static void Deliver(const Event& event);

  // By serial (collider order).
  std::vector<std::unique_ptr<State>> states_;
  // Scratch for one step's work, kept to reuse its storage.
  std::vector<Event> events_;
  std::vector<Collider*> touching_;
  btNodeStack nodes_;
};

}  // namespace engine
