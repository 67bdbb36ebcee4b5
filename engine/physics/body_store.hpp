#pragma once
// Room for a physics world's rigid bodies, side by side in blocks (internal to engine/physics).
//
// Bullet's loops over bodies walk them in the order they were added, which is the order they were
// made. Made one after another here, they lie one after another in memory, and those walks read
// it as a stream that the cores fetch ahead. The heap would put each body among the objects,
// components and shapes made with it, and every thread that takes a share of a step's bodies
// would wait on each body's lines in turn.
//
// A released body's room is taken by the next body made. Blocks stay until the store goes.
#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class BodyStore {
 public:
  // Runs the body's destructor and gives its room back to the store.
  struct Release {
    BodyStore* store;
    void operator()(btRigidBody* body) const { store->Free(body); }
  };
  using Owned = std::unique_ptr<btRigidBody, Release>;

  BodyStore() = default;
  BodyStore(const BodyStore&) = delete;
  BodyStore& operator=(const BodyStore&) = delete;
  // Every body made here must have been released by then.
  ~BodyStore() = default;

  Owned Make(const btRigidBody::btRigidBodyConstructionInfo& info);

 private:
  // As Bullet's own allocations are aligned: its vector maths may load a body's fields 16 bytes at a time.
  struct alignas(16) Slot {
    std::byte bytes[sizeof(btRigidBody)];
  };
  static constexpr size_t kSlotsPerBlock = 128;

  void* Take();
  void Free(btRigidBody* body);

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  size_t usedInLastBlock_ = kSlotsPerBlock;
  std::vector<Slot*> free_;
};

}  // namespace engine
