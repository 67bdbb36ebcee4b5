#include "engine/physics/body_store.hpp"

#include <new>

namespace engine {

BodyStore::Owned BodyStore::Make(const btRigidBody::btRigidBodyConstructionInfo& info) {
  return Owned(new (Take()) btRigidBody(info), Release{this});
}

void* BodyStore::Take() {
  if (!free_.empty()) {
    Slot* slot = free_.back();
    free_.pop_back();
    return slot;
  }
  if (usedInLastBlock_ == kSlotsPerBlock) {
    free_.reserve((blocks_.size() + 1) * kSlotsPerBlock);  // so that giving room back never allocates
    // Left unset: a block's pages are touched only as bodies are made in them.
    blocks_.push_back(std::make_unique_for_overwrite<Slot[]>(kSlotsPerBlock));
    usedInLastBlock_ = 0;
  }
  return &blocks_.back()[usedInLastBlock_++];
}

void BodyStore::Free(btRigidBody* body) {
  body->~btRigidBody();
  free_.push_back(reinterpret_cast<Slot*>(body));
}

}  // namespace engine
