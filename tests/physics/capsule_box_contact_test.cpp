#include "engine/physics/capsule_box_contact.hpp"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/physics/parallel_dispatcher.hpp"
#include "engine/physics/worker_pool.hpp"

namespace engine {
namespace {

// GJK stops once a step gains less than a millionth of the squared distance (single precision);
// on these sizes its distances, normals and points come within 1e-6 of the exact answer, which
// the closed form gives to rounding. Where GJK's answer is a whole stretch, the tests say so.
constexpr btScalar kTolerance = 1e-5f;

btTransform Pose(btVector3 origin, btQuaternion rotation = btQuaternion::getIdentity()) {
  return btTransform(rotation, origin);
}
btQuaternion Turn(btVector3 axis, btScalar degrees) { return btQuaternion(axis, degrees * SIMD_RADS_PER_DEG); }

enum class Axis { X, Y, Z };

std::unique_ptr<btCapsuleShape> Capsule(Axis axis, btScalar radius, btScalar halfHeight) {
  switch (axis) {
    case Axis::X:
      return std::make_unique<btCapsuleShapeX>(radius, 2 * halfHeight);
    case Axis::Z:
      return std::make_unique<btCapsuleShapeZ>(radius, 2 * halfHeight);
    default:
      return std::make_unique<btCapsuleShape>(radius, 2 * halfHeight);
  }
}

// A capsule and a box as two collision objects, and a dispatcher with Bullet's algorithms only
// beside one with the closed form registered.
class CapsuleBoxContactTest : public ::testing::Test {
 protected:
  CapsuleBoxContactTest() { RegisterCapsuleBoxContacts(closedForm_); }

  void Place(std::unique_ptr<btCapsuleShape> capsule, const btTransform& capsulePose, btVector3 boxHalf,
             const btTransform& boxPose) {
    capsuleShape_ = std::move(capsule);
    boxShape_ = std::make_unique<btBoxShape>(boxHalf);
    capsule_.setCollisionShape(capsuleShape_.get());
    capsule_.setWorldTransform(capsulePose);
    box_.setCollisionShape(boxShape_.get());
    box_.setWorldTransform(boxPose);
  }

  // The contacts one step of `dispatcher`'s algorithm for the pair makes, in the manifold's
  // order of bodies (`boxFirst`: the box is body0).
  std::vector<btManifoldPoint> Step(btCollisionDispatcher& dispatcher, bool boxFirst) {
    btCollisionObject& a = boxFirst ? box_ : capsule_;
    btCollisionObject& b = boxFirst ? capsule_ : box_;
    btCollisionObjectWrapper wrapA(nullptr, a.getCollisionShape(), &a, a.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wrapB(nullptr, b.getCollisionShape(), &b, b.getWorldTransform(), -1, -1);
    btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    btManifoldResult result(&wrapA, &wrapB);
    algorithm->processCollision(&wrapA, &wrapB, btDispatcherInfo(), &result);
    btManifoldArray manifolds;
    algorithm->getAllContactManifolds(manifolds);
    std::vector<btManifoldPoint> points;
    for (int m = 0; m < manifolds.size(); ++m)
      for (int i = 0; i < manifolds[m]->getNumContacts(); ++i) points.push_back(manifolds[m]->getContactPoint(i));
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
    EXPECT_EQ(dispatcher.getNumManifolds(), 0) << "the manifold goes with its algorithm";
    return points;
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher bullet_{&config_};
  btCollisionDispatcher closedForm_{&config_};
  std::unique_ptr<btCapsuleShape> capsuleShape_;
  std::unique_ptr<btBoxShape> boxShape_;
  btCollisionObject capsule_, box_;
};

void ExpectNear(const btVector3& actual, const btVector3& expected, btScalar tolerance, const char* what) {
  EXPECT_LE((actual - expected).length(), tolerance)
      << what << ": (" << actual.x() << ", " << actual.y() << ", " << actual.z() << ") where (" << expected.x() << ", "
      << expected.y() << ", " << expected.z() << ") was expected";
}

struct PairCase {
  const char* name;
  Axis axis;
  btScalar radius, halfHeight;
  btVector3 lowEnd;  // the centre of the capsule's end sphere at -halfHeight along its axis
  btQuaternion turn;
  btVector3 boxHalf;
  btTransform boxPose;
  bool touches;  // within the breaking threshold
};

btTransform CapsulePose(const PairCase& c) {
  btVector3 axis(0, 0, 0);
  axis[int(c.axis)] = c.halfHeight;
  return Pose(c.lowEnd + quatRotate(c.turn, axis), c.turn);
}

// The floor: its top at y = 0.5, its core's top at 0.46. A capsule of radius 0.3 touches it with
// its lower end's centre at 0.8.
const btVector3 kFloor(2, 0.5f, 2);
const btQuaternion kUpright = btQuaternion::getIdentity();
// Past the floor's core edge along +X, and its corner at +X +Z, by `gap` surface to surface, for
// a capsule end of radius 0.3.
btVector3 OffEdge(btScalar gap) { return btVector3(1.96f, 0.46f, 0) + btVector3(1, 1, 0).normalized() * (0.34f + gap); }
btVector3 OffCorner(btScalar gap) {
  return btVector3(1.96f, 0.46f, 1.96f) + btVector3(1, 1, 1).normalized() * (0.34f + gap);
}

const btTransform kOrigin = Pose({0, 0, 0});
const btVector3 kWall(0.2f, 2, 2);
// The floor turned 30° about Y and tipped 15° about X.
const btTransform kTurnedFloor = Pose({1, 3, -2}, Turn({0, 1, 0}, 30) * Turn({1, 0, 0}, 15));

const PairCase kCases[] = {
    {"RestingOnTop", Axis::Y, 0.3f, 0.6f, {0.3f, 0.799f, -0.2f}, kUpright, kFloor, kOrigin, true},
    {"SunkIntoTop", Axis::Y, 0.3f, 0.6f, {0.3f, 0.6f, -0.2f}, kUpright, kFloor, kOrigin, true},
    {"JustAboveTop", Axis::Y, 0.3f, 0.6f, {0.3f, 0.81f, -0.2f}, kUpright, kFloor, kOrigin, true},
    {"BeyondThreshold", Axis::Y, 0.3f, 0.6f, {0.3f, 0.83f, -0.2f}, kUpright, kFloor, kOrigin, false},
    {"Tilted", Axis::Y, 0.3f, 0.6f, {0, 0.795f, 0}, Turn({0, 0, 1}, 20), kFloor, kOrigin, true},
    // Against a wall's +X side, its foot touching, its head leaning away.
    {"AgainstSide", Axis::Y, 0.3f, 0.6f, {0.495f, 1, 0.5f}, Turn({0, 0, 1}, -10), kWall, kOrigin, true},
    {"NearEdge", Axis::Y, 0.3f, 0.6f, OffEdge(-0.01f), Turn({1, 0, 0}, 30), kFloor, kOrigin, true},
    {"NearCorner", Axis::Y, 0.3f, 0.6f, OffCorner(0.005f), kUpright, kFloor, kOrigin, true},
    // Upright over the middle, 5 mm off the top: 0.805 / cos 15° above the centre.
    {"RotatedBox", Axis::Y, 0.3f, 0.6f, {1, 3.8334f, -2}, kUpright, kFloor, kTurnedFloor, true},
    // Lying along X, 5° off level.
    {"XCapsule", Axis::X, 0.25f, 0.5f, {0.2f, 0.75f, 0}, Turn({0, 0, 1}, 5), kFloor, kOrigin, true},
    // Along Z turned 80° about X: standing, leaning 10°.
    {"ZCapsule", Axis::Z, 0.25f, 0.5f, {-1, 0.745f, 1}, Turn({1, 0, 0}, -80), kFloor, kOrigin, true},
    // The core segment runs into the floor's core: Bullet's own algorithm answers.
    {"DeepPenetration", Axis::Y, 0.3f, 0.6f, {0.5f, 0.1f, 0.1f}, Turn({0, 0, 1}, 10), kFloor, kOrigin, true},
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class CapsuleBoxPair : public CapsuleBoxContactTest,
                       public ::testing::WithParamInterface<std::tuple<PairCase, bool>> {};

TEST_P(CapsuleBoxPair, MatchesBulletsAlgorithm) {
  auto [c, boxFirst] = GetParam();
  Place(Capsule(c.axis, c.radius, c.halfHeight), CapsulePose(c), c.boxHalf, c.boxPose);
  std::vector<btManifoldPoint> expected = Step(bullet_, boxFirst);
  std::vector<btManifoldPoint> actual = Step(closedForm_, boxFirst);
  ASSERT_EQ(expected.size(), c.touches ? 1u : 0u) << "Bullet's own answer";
  ASSERT_EQ(actual.size(), expected.size());
  if (actual.empty()) return;
  const btManifoldPoint &p = actual[0], &q = expected[0];
  EXPECT_NEAR(p.getDistance(), q.getDistance(), kTolerance);
  ExpectNear(p.m_normalWorldOnB, q.m_normalWorldOnB, kTolerance, "normal on B");
  ExpectNear(p.m_positionWorldOnA, q.m_positionWorldOnA, kTolerance, "point on A");
  ExpectNear(p.m_positionWorldOnB, q.m_positionWorldOnB, kTolerance, "point on B");
}

INSTANTIATE_TEST_SUITE_P(Cases, CapsuleBoxPair, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param).name) +
                                  (std::get<1>(test.param) ? "_BoxFirst" : "_CapsuleFirst");
                         });

// A body's colliders off its centre make a compound: the capsule is a child, posed by the
// compound, and the manifold belongs to the whole body. Its lower end is 5 mm into the floor.
TEST_F(CapsuleBoxContactTest, CapsuleInACompoundMatchesBulletsAlgorithm) {
  btCapsuleShape child(0.3f, 1.2f);
  btCompoundShape compound(false, 1);
  compound.addChildShape(Pose({0, 1, 0}, Turn({0, 0, 1}, 15)), &child);
  Place(Capsule(Axis::Y, 0.3f, 0.6f), Pose({0.4f, 0.375f, 0.3f}, Turn({0, 1, 0}, 40)), kFloor, kOrigin);
  capsule_.setCollisionShape(&compound);
  for (bool boxFirst : {false, true}) {
    std::vector<btManifoldPoint> expected = Step(bullet_, boxFirst), actual = Step(closedForm_, boxFirst);
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_EQ(actual.size(), 1u);
    EXPECT_NEAR(actual[0].getDistance(), expected[0].getDistance(), kTolerance);
    ExpectNear(actual[0].m_normalWorldOnB, expected[0].m_normalWorldOnB, kTolerance, "normal on B");
    ExpectNear(actual[0].m_positionWorldOnB, expected[0].m_positionWorldOnB, kTolerance, "point on B");
  }
}

// Lying flat, where GJK finds one arbitrary point of the touching stretch a step, the capsule
// gets both ends of the stretch at once: its core's ends, or the floor's core edge where it
// hangs over.
TEST_F(CapsuleBoxContactTest, LyingCapsuleRestsOnBothEndsOfTheStretch) {
  struct Lying {
    btScalar centreX, turn, expectedLow, expectedHigh;
  };
  // Turned end for end, the segment starts past the edge.
  for (Lying lying : {Lying{0, 0, -0.6f, 0.6f}, Lying{2, 0, 1.4f, 1.96f}, Lying{2, 180, 1.4f, 1.96f}}) {
    SCOPED_TRACE(::testing::Message() << "centre " << lying.centreX << ", turned " << lying.turn);
    Place(Capsule(Axis::X, 0.3f, 0.6f), Pose({lying.centreX, 0.798f, 0.5f}, Turn({0, 1, 0}, lying.turn)), kFloor,
          kOrigin);
    std::vector<btManifoldPoint> gjk = Step(bullet_, false);
    std::vector<btManifoldPoint> both = Step(closedForm_, false);
    ASSERT_EQ(gjk.size(), 1u);
    ASSERT_EQ(both.size(), 2u);
    btScalar low = btMin(both[0].m_positionWorldOnB.x(), both[1].m_positionWorldOnB.x());
    btScalar high = btMax(both[0].m_positionWorldOnB.x(), both[1].m_positionWorldOnB.x());
    EXPECT_NEAR(low, lying.expectedLow, kTolerance);
    EXPECT_NEAR(high, lying.expectedHigh, kTolerance);
    EXPECT_GE(gjk[0].m_positionWorldOnB.x(), low - kTolerance) << "GJK's point is on the stretch";
    EXPECT_LE(gjk[0].m_positionWorldOnB.x(), high + kTolerance) << "GJK's point is on the stretch";
    for (const btManifoldPoint& p : both) {
      EXPECT_NEAR(p.getDistance(), gjk[0].getDistance(), kTolerance);
      ExpectNear(p.m_normalWorldOnB, btVector3(0, 1, 0), kTolerance, "normal on the floor");
      EXPECT_NEAR(p.m_positionWorldOnB.y(), 0.5f, kTolerance) << "on the floor's surface";
    }
  }
}

// The dispatcher's manifold is made only once the pair comes within its breaking threshold, and
// given back with the algorithm.
TEST_F(CapsuleBoxContactTest, TakesAManifoldOnlyInReach) {
  Place(Capsule(Axis::Y, 0.3f, 0.6f), Pose({0, 1.6f, 0}), kFloor, kOrigin);
  btCollisionObjectWrapper capsule(nullptr, capsuleShape_.get(), &capsule_, capsule_.getWorldTransform(), -1, -1);
  btCollisionObjectWrapper box(nullptr, boxShape_.get(), &box_, box_.getWorldTransform(), -1, -1);
  btCollisionAlgorithm* algorithm = closedForm_.findAlgorithm(&capsule, &box, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  btManifoldResult result(&capsule, &box);
  algorithm->processCollision(&capsule, &box, btDispatcherInfo(), &result);
  EXPECT_EQ(closedForm_.getNumManifolds(), 0);
  capsule_.getWorldTransform().setOrigin({0, 1.41f, 0});
  algorithm->processCollision(&capsule, &box, btDispatcherInfo(), &result);
  ASSERT_EQ(closedForm_.getNumManifolds(), 1);
  EXPECT_EQ(closedForm_.getManifoldByIndexInternal(0)->getNumContacts(), 1);
  capsule_.getWorldTransform().setOrigin({0, 1.6f, 0});
  algorithm->processCollision(&capsule, &box, btDispatcherInfo(), &result);
  EXPECT_EQ(closedForm_.getManifoldByIndexInternal(0)->getNumContacts(), 0) << "refreshed away";
  algorithm->~btCollisionAlgorithm();
  closedForm_.freeCollisionAlgorithm(algorithm);
  EXPECT_EQ(closedForm_.getNumManifolds(), 0);
}

// A capsule dropped onto a box, simulated with Bullet's algorithm and with the closed form;
// returns where it comes to rest.
btVector3 DropCapsule(bool closedForm) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  if (closedForm) RegisterCapsuleBoxContacts(dispatcher);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  btBoxShape floorShape(kFloor);
  btRigidBody floor(0, nullptr, &floorShape);
  world.addRigidBody(&floor);
  btCapsuleShape capsuleShape(0.3f, 1.2f);
  btVector3 inertia;
  capsuleShape.calculateLocalInertia(1, inertia);
  btRigidBody capsule(1, nullptr, &capsuleShape, inertia);
  capsule.setAngularFactor(0);  // as characters are: upright on a rounded end is no rest otherwise
  capsule.setWorldTransform(Pose({0.2f, 2, -0.3f}));
  world.addRigidBody(&capsule);
  for (int i = 0; i < 240; ++i) world.stepSimulation(1.f / 60, 1, 1.f / 60);
  world.removeRigidBody(&capsule);
  world.removeRigidBody(&floor);
  return capsule.getWorldTransform().getOrigin();
}

TEST(CapsuleBoxContactWorld, DroppedCapsuleRestsWhereBulletsAlgorithmPutsIt) {
  btVector3 bullet = DropCapsule(false), closedForm = DropCapsule(true);
  EXPECT_NEAR(closedForm.y(), bullet.y(), 1e-3f);
  EXPECT_NEAR(closedForm.y(), 1.4f, 0.02f) << "on the floor";
  ExpectNear(closedForm, bullet, 1e-3f, "rest position");
}

// A crowd of capsules dropped on one floor, standing and lying, stepped with the pairs shared out
// over `threads`: where each one is after a second, and how many steps ran in parallel.
std::vector<btVector3> DropCrowd(int threads, int& parallelSteps) {
  WorkerPool pool(threads);
  btDefaultCollisionConfiguration config;
  ParallelDispatcher dispatcher(&config, pool);
  RegisterCapsuleBoxContacts(dispatcher);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  btBoxShape floorShape(btVector3(20, 0.5f, 20));
  btRigidBody floor(0, nullptr, &floorShape);
  world.addRigidBody(&floor);
  btCapsuleShape capsuleShape(0.3f, 1.2f);
  btVector3 inertia;
  capsuleShape.calculateLocalInertia(1, inertia);
  std::vector<std::unique_ptr<btRigidBody>> crowd;
  for (int i = 0; i < 200; ++i) {
    crowd.push_back(std::make_unique<btRigidBody>(1, nullptr, &capsuleShape, inertia));
    btVector3 at(btScalar(i % 20) - 9.5f, 1.5f + btScalar(i % 3) * 0.1f, btScalar(i / 20) * 1.5f - 7);
    crowd.back()->setWorldTransform(Pose(at, i % 2 ? Turn({1, 0, 0}, 90) : Turn({0, 0, 1}, btScalar(i % 7))));
    world.addRigidBody(crowd.back().get());
  }
  for (int i = 0; i < 60; ++i) world.stepSimulation(1.f / 60, 1, 1.f / 60);
  std::vector<btVector3> positions;
  for (auto& body : crowd) {
    positions.push_back(body->getWorldTransform().getOrigin());
    world.removeRigidBody(body.get());
  }
  world.removeRigidBody(&floor);
  parallelSteps = dispatcher.parallelDispatches();
  return positions;
}

TEST(CapsuleBoxContactWorld, CrowdStepsTheSameOnOneThreadAndOnFour) {
  int serialSteps = 0, parallelSteps = 0;
  std::vector<btVector3> serial = DropCrowd(1, serialSteps), parallel = DropCrowd(4, parallelSteps);
  EXPECT_GT(parallelSteps, 0);
  ASSERT_EQ(serial.size(), parallel.size());
  EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(btVector3)), 0) << "bit for bit";
  for (const btVector3& p : serial) EXPECT_LT(p.y(), 1.5f) << "landed";
}

}  // namespace
}  // namespace engine
