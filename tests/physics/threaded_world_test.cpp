#include "engine/physics/threaded_world.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/capsule_box_contact.hpp"
#include "engine/physics/parallel_dispatcher.hpp"
#include "engine/physics/worker_pool.hpp"

namespace engine {
namespace {

constexpr btScalar kStep = 1.f / 60;

// How a run steps its world.
struct Stepping {
  std::string name;
  int maxSubSteps = 0;  // 0: one variable step of kStep a call; else calls of two substeps
  bool sweepingBody = false;
};

// Where a body is, how it moves and whether it sleeps: compared bit for bit (a vector's unused
// fourth float left out).
struct BodyState {
  std::vector<float> numbers;
  int activation;
};

void Append(std::vector<float>& numbers, const btVector3& v) { numbers.insert(numbers.end(), {v.x(), v.y(), v.z()}); }

// A pile of boxes, spheres and capsules dropped on a floor (enough to be shared out over
// threads), some damped; a kinematic paddle sweeps through them, one body is pushed every step,
// and the pile comes to rest so that bodies fall asleep.
class Pile {
 public:
  explicit Pile(btDynamicsWorld& world, bool sweepingBody) : world_(world) {
    Add(0, floorShape_, btVector3(0, -0.5f, 0));
    for (int i = 0; i < 600; ++i) {
      btCollisionShape& shape = i % 3 == 0 ? box_ : i % 3 == 1 ? static_cast<btCollisionShape&>(sphere_) : capsule_;
      btRigidBody* body =
          Add(1, shape, btVector3(btScalar(i % 12) - 6, 0.6f + btScalar(i / 144), btScalar(i / 12 % 12) - 6));
      if (i % 5 == 0) body->setDamping(0.3f, 0.2f);
      if (i % 7 == 0) body->setAngularFactor(0);
    }
    pushed_ = bodies_[7].get();
    paddle_ = Add(0, box_, btVector3(-8, 0.5f, 0));
    paddle_->setCollisionFlags(paddle_->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    paddle_->setActivationState(DISABLE_DEACTIVATION);
    if (sweepingBody) {
      btRigidBody* bullet = Add(1, sphere_, btVector3(0, 6, 0));
      bullet->setLinearVelocity(btVector3(0, -60, 0));
      bullet->setCcdMotionThreshold(0.1f);
      bullet->setCcdSweptSphereRadius(0.2f);
    }
  }

  ~Pile() {
    for (auto& body : bodies_) world_.removeRigidBody(body.get());
  }

  void BeforeStep(int step) {
    pushed_->applyCentralForce(btVector3(3, 0, 1));
    btTransform pose = paddle_->getWorldTransform();
    pose.getOrigin().setX(-8 + btScalar(step) * 0.1f);
    paddle_->setWorldTransform(pose);
  }

  std::vector<BodyState> States() const {
    std::vector<BodyState> states;
    for (const auto& body : bodies_) {
      BodyState& s = states.emplace_back(BodyState{{}, body->getActivationState()});
      const btTransform& pose = body->getWorldTransform();
      for (int row = 0; row < 3; ++row) Append(s.numbers, pose.getBasis()[row]);
      Append(s.numbers, pose.getOrigin());
      Append(s.numbers, body->getLinearVelocity());
      Append(s.numbers, body->getAngularVelocity());
    }
    return states;
  }

 private:
  btRigidBody* Add(btScalar mass, btCollisionShape& shape, btVector3 at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape.calculateLocalInertia(mass, inertia);
    bodies_.push_back(std::make_unique<btRigidBody>(mass, nullptr, &shape, inertia));
    bodies_.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    bodies_.back()->setFriction(0.6f);
    world_.addRigidBody(bodies_.back().get());
    return bodies_.back().get();
  }

  btDynamicsWorld& world_;
  btBoxShape floorShape_{btVector3(30, 0.5f, 30)};
  btBoxShape box_{btVector3(0.3f, 0.3f, 0.3f)};
  btSphereShape sphere_{0.3f};
  btCapsuleShape capsule_{0.25f, 0.5f};
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  btRigidBody* pushed_;
  btRigidBody* paddle_;
};

// The pile stepped three seconds in the runtime's world on `threads`, or (threads == 0) in
// Bullet's own multithreaded world with the same dispatcher, broadphase and island solvers.
std::vector<BodyState> StepPile(const Stepping& stepping, int threads) {
  WorkerPool pool(threads > 0 ? threads : 1);
  btDefaultCollisionConfiguration config;
  ParallelDispatcher dispatcher(&config, pool);
  btDbvtBroadphase broadphase;
  IslandSolvers solvers(pool);
  std::unique_ptr<btDiscreteDynamicsWorldMt> world;
  if (threads > 0) {
    world = MakeThreadedWorld(dispatcher, broadphase, solvers, config);
  } else {
    broadphase.setVelocityPrediction(1);  // as the runtime's world tunes it
    RegisterCapsuleBoxContacts(dispatcher);
    world = std::make_unique<btDiscreteDynamicsWorldMt>(&dispatcher, &broadphase, &solvers, nullptr, &config);
    static_cast<btSimulationIslandManagerMt*>(world->getSimulationIslandManager())
        ->setIslandDispatchFunction(IslandSolvers::Dispatch);
  }
  world->setGravity(btVector3(0, -9.81f, 0));
  Pile pile(*world, stepping.sweepingBody);
  for (int step = 0; step < 180; ++step) {
    pile.BeforeStep(step);
    if (stepping.maxSubSteps == 0)
      world->stepSimulation(kStep, 0, kStep);
    else
      world->stepSimulation(2 * kStep, stepping.maxSubSteps, kStep);
  }
  return pile.States();
}

class ThreadedWorldTest : public ::testing::TestWithParam<Stepping> {};

// The runtime's world walks the bodies in fewer, fused loops; every body comes out as Bullet's
// own loops leave it, on one thread and on four.
TEST_P(ThreadedWorldTest, StepsEveryBodyAsBulletsOwnLoopsDo) {
  const std::vector<BodyState> bullet = StepPile(GetParam(), 0);
  int asleep = 0;
  for (const BodyState& s : bullet) asleep += s.activation == ISLAND_SLEEPING;
  EXPECT_GT(asleep, 0) << "some of the pile came to rest";
  for (int threads : {1, 4}) {
    const std::vector<BodyState> ours = StepPile(GetParam(), threads);
    ASSERT_EQ(ours.size(), bullet.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      SCOPED_TRACE("body " + std::to_string(i) + " on " + std::to_string(threads) + " threads");
      ASSERT_EQ(std::memcmp(ours[i].numbers.data(), bullet[i].numbers.data(), ours[i].numbers.size() * sizeof(float)),
                0);
      ASSERT_EQ(ours[i].activation, bullet[i].activation);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Steppings, ThreadedWorldTest,
                         ::testing::Values(Stepping{"OneSubstep", 0, false}, Stepping{"TwoSubsteps", 2, false},
                                           Stepping{"SweepingBody", 0, true}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace engine
