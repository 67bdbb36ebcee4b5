/*
 * Checks how BodyStore lays out its bodies: neighbours keep one tight, 16-byte aligned stride, and
 * a freed place is the next handed out.
 */
#include "engine/physics/body_store.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace engine {
namespace {

uintptr_t AddressOf(const BodyStore::Owned& body) { return reinterpret_cast<uintptr_t>(body.get()); }

TEST(BodyStoreTest, BodiesMadeInARowLieSideBySideAndARemovedBodysRoomIsTakenNext) {
  btSphereShape shape(0.5f);
  btRigidBody::btRigidBodyConstructionInfo info(2.f, nullptr, &shape);
  // Declared before the bodies, so that it is destroyed after the handles into it.
  BodyStore store;
  std::vector<BodyStore::Owned> bodies;
  for (int i = 0; i < 300; ++i) bodies.push_back(store.Make(info));  // more than one block's worth

  uintptr_t stride = AddressOf(bodies[1]) - AddressOf(bodies[0]);
  EXPECT_GE(stride, sizeof(btRigidBody));
  EXPECT_LT(stride, sizeof(btRigidBody) + 16);
  // Stops at 100, as the stride need not hold from one block to the next.
  for (size_t i = 1; i < 100; ++i) EXPECT_EQ(AddressOf(bodies[i]) - AddressOf(bodies[i - 1]), stride) << "body " << i;
  for (const auto& body : bodies) {
    EXPECT_EQ(AddressOf(body) % 16, 0u);
    EXPECT_FLOAT_EQ(body->getInvMass(), 0.5f);
  }

  btRigidBody* removed = bodies[42].get();
  bodies[42].reset();
  EXPECT_EQ(store.Make(info).get(), removed);
}

}  // namespace
}  // namespace engine
