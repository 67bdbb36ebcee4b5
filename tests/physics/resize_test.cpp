#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "physics_fixture.hpp"

namespace engine::testing {
namespace {

struct Kind {
  const char* name;
  std::function<Collider&(Object&)> add;  // one collider of the kind, at its default size
};

const std::vector<Kind> kKinds = {
    {"box", [](Object& o) -> Collider& { return o.AddComponent<BoxCollider>(); }},
    {"sphere", [](Object& o) -> Collider& { return o.AddComponent<SphereCollider>(); }},
    {"capsule", [](Object& o) -> Collider& { return o.AddComponent<CapsuleCollider>(); }},
};

Vec3 V(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

// A turned, gravity-free moving body of two solid colliders of one kind (one off centre, so
// its shape is a compound) and an off-centre trigger of that kind.
Object& MakeRig(World& world, const Kind& kind, Vec3 scale) {
  Object& o = world.CreateObject("rig");
  o.transform().SetPosition(Vec3(1.f, 2.f, 3.f));
  o.transform().SetEulerAngles(Vec3(10.f, 30.f, 0.f));
  o.transform().SetLocalScale(scale);
  kind.add(o);
  kind.add(o).SetCenter(Vec3(0.f, 0.5f, 0.2f));
  Collider& trigger = kind.add(o);
  trigger.SetCenter(Vec3(0.3f, 0.f, -0.2f));
  trigger.SetTrigger(true);
  auto& body = o.AddComponent<RigidBody>();
  body.SetUseGravity(false);
  body.SetMass(2.f);
  body.SetVelocity(Vec3(0.5f, 0.f, 0.f));
  return o;
}

struct PhysicsWorld {
  World world;
  PhysicsSystem& physics = InstallPhysics(world);
  const btCollisionObjectArray& objects() const { return physics.bulletWorld().getCollisionObjectArray(); }
};

Bounds ShapeBounds(const btCollisionObject& object) {
  btVector3 min, max;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
  return {V(min), V(max)};
}

void ExpectSameShape(const btCollisionShape& a, const btCollisionShape& b) {
  ASSERT_EQ(a.getShapeType(), b.getShapeType());
  if (a.isCompound()) {
    auto& ca = static_cast<const btCompoundShape&>(a);
    auto& cb = static_cast<const btCompoundShape&>(b);
    ASSERT_EQ(ca.getNumChildShapes(), cb.getNumChildShapes());
    for (int i = 0; i < ca.getNumChildShapes(); ++i) {
      EXPECT_EQ(V(ca.getChildTransform(i).getOrigin()), V(cb.getChildTransform(i).getOrigin())) << "child " << i;
      ExpectSameShape(*ca.getChildShape(i), *cb.getChildShape(i));
    }
    return;
  }
  auto& xa = static_cast<const btConvexInternalShape&>(a);
  auto& xb = static_cast<const btConvexInternalShape&>(b);
  EXPECT_EQ(V(xa.getImplicitShapeDimensions()), V(xb.getImplicitShapeDimensions())) << a.getName();
  EXPECT_EQ(xa.getMargin(), xb.getMargin()) << a.getName();
  EXPECT_EQ(V(xa.getLocalScaling()), V(xb.getLocalScaling())) << a.getName();
}

void ExpectSameBody(const btRigidBody& a, const btRigidBody& b) {
  EXPECT_EQ(a.getInvMass(), b.getInvMass());
  EXPECT_EQ(V(a.getLocalInertia()), V(b.getLocalInertia()));
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(V(a.getInvInertiaTensorWorld()[row]), V(b.getInvInertiaTensorWorld()[row])) << "row " << row;
  EXPECT_EQ(V(a.getLinearVelocity()), V(b.getLinearVelocity()));
}

// Both scales apply unevenly, so each kind meets its own rule for them (the sphere takes the
// largest axis, the capsule X/Z for its radius and Y for its height), and the box's margin
// is cut to a tenth of its thinnest side in one of them and not the other.
TEST(ResizeTest, ARescaledObjectsShapesAndBodyMatchAFreshBuildAtTheNewScale) {
  const Vec3 from(1.f, 1.f, 1.f), to(2.f, 1.5f, 0.3f);
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    PhysicsWorld grown, fresh;
    Object& rig = MakeRig(grown.world, kind, from);
    MakeRig(fresh.world, kind, to);
    std::vector<const btCollisionObject*> before;
    std::vector<Bounds> boundsBefore;
    for (int i = 0; i < grown.objects().size(); ++i) {
      before.push_back(grown.objects()[i]);
      boundsBefore.push_back(ShapeBounds(*grown.objects()[i]));
    }

    rig.transform().SetLocalScale(to);
    grown.physics.SyncMovedTransforms();
    fresh.physics.SyncMovedTransforms();  // hands each the velocity set on it, as a step would

    ASSERT_EQ(grown.objects().size(), fresh.objects().size());
    ASSERT_EQ(grown.objects().size(), int(before.size()));
    for (int i = 0; i < grown.objects().size(); ++i) {
      const btCollisionObject& a = *grown.objects()[i];
      const btCollisionObject& b = *fresh.objects()[i];
      EXPECT_EQ(&a, before[i]) << "resized in place, not rebuilt";
      ExpectSameShape(*a.getCollisionShape(), *b.getCollisionShape());
      Bounds bounds = ShapeBounds(a);
      EXPECT_NE(bounds.max, boundsBefore[i].max);
      EXPECT_EQ(bounds.min, ShapeBounds(b).min);
      EXPECT_EQ(bounds.max, ShapeBounds(b).max);
      // The broadphase has the new size too.
      EXPECT_TRUE(glm::all(glm::lessThanEqual(V(a.getBroadphaseHandle()->m_aabbMin), bounds.min)));
      EXPECT_TRUE(glm::all(glm::greaterThanEqual(V(a.getBroadphaseHandle()->m_aabbMax), bounds.max)));
      if (const btRigidBody* body = btRigidBody::upcast(&a)) ExpectSameBody(*body, *btRigidBody::upcast(&b));
    }

    // And from there the two move alike.
    grown.world.Frame(Time::kFixedDeltaTime);
    fresh.world.Frame(Time::kFixedDeltaTime);
    for (int i = 0; i < grown.objects().size(); ++i)
      EXPECT_EQ(V(grown.objects()[i]->getWorldTransform().getOrigin()),
                V(fresh.objects()[i]->getWorldTransform().getOrigin()));
  }
}

TEST_F(PhysicsTest, AResizedTriggerReportsOverlapsAtItsNewSize) {
  for (size_t i = 0; i < kKinds.size(); ++i) {
    SCOPED_TRACE(kKinds[i].name);
    // A ball whose near side is 1.1 from the trigger's object: out of reach at scale 1 (the
    // trigger ends 0.75 out), inside at scale 2 (1.5 out).
    Vec3 origin(0.f, 0.f, 10.f * float(i));
    Object& zone = Make("zone", origin);
    Collider& trigger = kKinds[i].add(zone);
    trigger.SetCenter(Vec3(0.25f, 0.f, 0.f));
    trigger.SetTrigger(true);
    auto& recorder = zone.AddComponent<TriggerRecorder>();
    MakeBall("ball", origin + Vec3(1.6f, 0.f, 0.f), Vec3(0.f));

    RunFor(0.1);
    EXPECT_EQ(recorder.Count('E'), 0);
    zone.transform().SetLocalScale(Vec3(2.f));
    RunFor(0.1);
    EXPECT_EQ(recorder.Count('E'), 1);
    EXPECT_EQ(recorder.Count('X'), 0);
    zone.transform().SetLocalScale(Vec3(1.f));
    RunFor(0.1);
    EXPECT_EQ(recorder.Count('X'), 1);
  }
}

}  // namespace
}  // namespace engine::testing
