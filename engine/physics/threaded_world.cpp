#include "engine/physics/threaded_world.hpp"

#include <algorithm>

#include "engine/physics/parallel_dispatcher.hpp"
#include "engine/physics/worker_pool.hpp"

namespace engine {

namespace {

using Island = btSimulationIslandManagerMt::Island;

// Bodies a thread claims at a time in the loops over bodies.
constexpr int kBodiesPerChunk = 128;

// Bullet's solver, whose scratch pools can take on the others' room. Each grows its pools to the
// largest batch it has solved; since any thread may solve the largest batch, every solver is
// given the room of the largest after each step, and steps then grow the pools no more often
// than one thread's would.
class SharingSolver final : public btSequentialImpulseConstraintSolver {
 public:
  static void ShareRoom(const std::vector<btConstraintSolver*>& solvers) {
    auto share = [&](auto pool) {
      int most = 0;
      for (btConstraintSolver* s : solvers) most = std::max(most, (static_cast<SharingSolver*>(s)->*pool).capacity());
      for (btConstraintSolver* s : solvers) (static_cast<SharingSolver*>(s)->*pool).reserve(most);
    };
    share(&SharingSolver::m_tmpSolverBodyPool);
    share(&SharingSolver::m_tmpSolverContactConstraintPool);
    share(&SharingSolver::m_tmpSolverNonContactConstraintPool);
    share(&SharingSolver::m_tmpSolverContactFrictionConstraintPool);
    share(&SharingSolver::m_tmpSolverContactRollingFrictionConstraintPool);
    share(&SharingSolver::m_orderTmpConstraintPool);
    share(&SharingSolver::m_orderNonContactConstraintPool);
    share(&SharingSolver::m_orderFrictionConstraintPool);
    share(&SharingSolver::m_tmpConstraintSizesPool);
  }
};

std::vector<btConstraintSolver*> SolversFor(const WorkerPool& pool) {
  std::vector<btConstraintSolver*> solvers;
  for (int i = 0; i < pool.threads(); ++i) solvers.push_back(new SharingSolver());
  return solvers;
}

bool IsKinematic(const btCollisionObject* object) { return object && object->isKinematicObject(); }

bool TouchesKinematic(const Island& island) {
  for (int i = 0; i < island.manifoldArray.size(); ++i) {
    const btPersistentManifold& m = *island.manifoldArray[i];
    if (IsKinematic(m.getBody0()) || IsKinematic(m.getBody1())) return true;
  }
  for (int i = 0; i < island.constraintArray.size(); ++i) {
    const btTypedConstraint& c = *island.constraintArray[i];
    if (IsKinematic(&c.getRigidBodyA()) || IsKinematic(&c.getRigidBodyB())) return true;
  }
  return false;
}

// Aligned as its base is, and allocated through the base's aligned operator new.
class ThreadedWorld final : public btDiscreteDynamicsWorldMt {
 public:
  ThreadedWorld(ParallelDispatcher& dispatcher, btBroadphaseInterface& broadphase, IslandSolvers& solvers,
                btCollisionConfiguration& config)
      : btDiscreteDynamicsWorldMt(&dispatcher, &broadphase, &solvers, nullptr, &config), pool_(solvers.pool()) {
    static_cast<btSimulationIslandManagerMt*>(getSimulationIslandManager())
        ->setIslandDispatchFunction(IslandSolvers::Dispatch);
  }

 protected:
  // Each body's own damping and predicted pose, as Bullet's loop does.
  void predictUnconstraintMotion(btScalar timeStep) override {
    ForBodies([&](btRigidBody** bodies, int count) {
      for (int i = 0; i < count; ++i) {
        if (bodies[i]->isStaticOrKinematicObject()) continue;
        bodies[i]->applyDamping(timeStep);
        bodies[i]->predictIntegratedTransform(timeStep, bodies[i]->getInterpolationWorldTransform());
      }
    });
  }

  // Bullet's integration, whose sweeps for continuous collision share the broadphase's one
  // stack: a world where any body asks for them integrates on one thread.
  void integrateTransforms(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0)
        return btDiscreteDynamicsWorldMt::integrateTransforms(timeStep);
    ForBodies([&](btRigidBody** bodies, int count) { integrateTransformsInternal(bodies, count, timeStep); });
  }

 private:
  template <class Loop>
  void ForBodies(const Loop& loop) {
    pool_.ParallelFor(m_nonStaticRigidBodies.size(), kBodiesPerChunk,
                      [&](int begin, int end, int) { loop(&m_nonStaticRigidBodies[begin], end - begin); });
  }

  WorkerPool& pool_;
};

}  // namespace

IslandSolvers::IslandSolvers(WorkerPool& pool) : IslandSolvers(pool, SolversFor(pool)) {}

IslandSolvers::IslandSolvers(WorkerPool& pool, std::vector<btConstraintSolver*> solvers)
    : btConstraintSolverPoolMt(solvers.data(), int(solvers.size())), pool_(pool), solvers_(std::move(solvers)) {}

void IslandSolvers::Dispatch(btAlignedObjectArray<Island*>* islands,
                             const btSimulationIslandManagerMt::SolverParams& params) {
  static_cast<IslandSolvers*>(params.m_solverPool)->Solve(*islands, params);
}

void IslandSolvers::Solve(btAlignedObjectArray<Island*>& islands,
                          const btSimulationIslandManagerMt::SolverParams& params) {
  pool_.ParallelFor(islands.size(), 1, [&](int begin, int end, int slot) {
    for (int i = begin; i < end; ++i)
      if (!TouchesKinematic(*islands[i]))
        btSimulationIslandManagerMt::solveIsland(solvers_[size_t(slot)], *islands[i], params);
  });
  for (int i = 0; i < islands.size(); ++i)
    if (TouchesKinematic(*islands[i])) btSimulationIslandManagerMt::solveIsland(solvers_[0], *islands[i], params);
  if (solvers_.size() > 1) SharingSolver::ShareRoom(solvers_);
}

std::unique_ptr<btDiscreteDynamicsWorldMt> MakeThreadedWorld(ParallelDispatcher& dispatcher,
                                                             btBroadphaseInterface& broadphase, IslandSolvers& solvers,
                                                             btCollisionConfiguration& config) {
  return std::make_unique<ThreadedWorld>(dispatcher, broadphase, solvers, config);
}

}  // namespace engine
