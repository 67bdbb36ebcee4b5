// One capsule–box contact step, the pair every character standing on a floor makes: the closed
// form (BM_CapsuleBoxContact/closed_form) against Bullet's convex algorithm, GJK
// (BM_CapsuleBoxContact/bullet), on the same upright capsule resting on a box, its manifold
// already holding the contact. The time is per processCollision call; "allocs/call" counts heap
// allocations through operator new and Bullet's allocator, and must stay 0.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include "engine/physics/capsule_box_contact.hpp"
#include "support/alloc_counter.hpp"

namespace {

uint64_t Allocations() { return bench::AllocationCount() + bench::BulletAllocationCount(); }

void BM_CapsuleBoxContact(benchmark::State& state, bool closedForm) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  if (closedForm) engine::RegisterCapsuleBoxContacts(dispatcher);
  // A character on a floor, a millimetre into it and turned to face its way, as the solver leaves one.
  btCapsuleShape capsuleShape(0.3f, 1.2f);
  btBoxShape floorShape(btVector3(20, 0.5f, 20));
  btCollisionObject capsule, floor;
  capsule.setCollisionShape(&capsuleShape);
  capsule.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.7f), btVector3(3.2f, 1.399f, -5.1f)));
  floor.setCollisionShape(&floorShape);
  btCollisionObjectWrapper capsuleWrap(nullptr, &capsuleShape, &capsule, capsule.getWorldTransform(), -1, -1);
  btCollisionObjectWrapper floorWrap(nullptr, &floorShape, &floor, floor.getWorldTransform(), -1, -1);
  btCollisionAlgorithm* algorithm =
      dispatcher.findAlgorithm(&capsuleWrap, &floorWrap, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  btManifoldResult result(&capsuleWrap, &floorWrap);
  btDispatcherInfo info;
  algorithm->processCollision(&capsuleWrap, &floorWrap, info, &result);
  uint64_t allocationsBefore = Allocations();
  for (auto _ : state) {
    algorithm->processCollision(&capsuleWrap, &floorWrap, info, &result);
    benchmark::ClobberMemory();
  }
  state.counters["allocs/call"] =
      benchmark::Counter(double(Allocations() - allocationsBefore) / double(state.iterations()));
  state.counters["contacts"] = result.getPersistentManifold()->getNumContacts();
  algorithm->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(algorithm);
}

BENCHMARK_CAPTURE(BM_CapsuleBoxContact, bullet, false);
BENCHMARK_CAPTURE(BM_CapsuleBoxContact, closed_form, true);

}  // namespace
