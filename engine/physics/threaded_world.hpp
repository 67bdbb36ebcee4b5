#pragma once
// Bullet's multithreaded world with its parallel parts run on a WorkerPool (internal to
// engine/physics).
//
// Debian's Bullet is built without BT_THREADSAFE, so its multithreaded world runs every parallel
// loop inline (see parallel_dispatcher.hpp). Here the loops over bodies (kinematic velocities;
// their bounds; gravity, damping and predicted poses in one loop; integration, sleep counts and
// clearing forces in another) are shared out in chunks once a world has enough bodies to gain
// from it, each body's memory asked for a few bodies ahead of its turn, and so are the simulation
// islands: the world splits the step's bodies and contacts into islands that share no moving body
// and batches small ones together; each batch is solved by one solver, so a batch comes out the
// same whichever thread solves it, and the batches do not depend on the thread count. Each thread
// has a solver of its own. A kinematic body can sit in several batches, and a Bullet built without
// thread-safety marks it while solving, so those batches are solved one after another on the
// calling thread.
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorldMt.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace engine {

class ParallelDispatcher;
class WorkerPool;

class IslandSolvers final : public btConstraintSolverPoolMt {
 public:
  // One solver per thread of `pool`, which outlives these.
  explicit IslandSolvers(WorkerPool& pool);

  WorkerPool& pool() const { return pool_; }

  // The world's island dispatch: `params.m_solverPool` is an IslandSolvers.
  static void Dispatch(btAlignedObjectArray<btSimulationIslandManagerMt::Island*>* islands,
                       const btSimulationIslandManagerMt::SolverParams& params);

 private:
  IslandSolvers(WorkerPool& pool, std::vector<btConstraintSolver*> solvers);
  void Solve(btAlignedObjectArray<btSimulationIslandManagerMt::Island*>& islands,
             const btSimulationIslandManagerMt::SolverParams& params);
  // In order, on this thread.
  void SolveHere(btAlignedObjectArray<btSimulationIslandManagerMt::Island*>& islands,
                 const btSimulationIslandManagerMt::SolverParams& params);
  // Shared out over the pool; batches that touch a kinematic body after, in order, on this thread.
  void SolveShared(btAlignedObjectArray<btSimulationIslandManagerMt::Island*>& islands,
                   const btSimulationIslandManagerMt::SolverParams& params);

  WorkerPool& pool_;
  std::vector<btConstraintSolver*> solvers_;  // by thread slot, owned by the base
  std::vector<char> touchesKinematic_;        // by island, for the step in progress (not bits: threads write it)
};

// The world over `dispatcher`, its islands solved by `solvers` on their pool; every argument
// outlives it. The broadphase is tuned for many bodies on the move (see the definition), and
// capsule–box pairs are met in closed form. Its bodies have no motion states: nothing copies
// their poses out after a step.
std::unique_ptr<btDiscreteDynamicsWorldMt> MakeThreadedWorld(ParallelDispatcher& dispatcher,
                                                             btDbvtBroadphase& broadphase, IslandSolvers& solvers,
                                                             btCollisionConfiguration& config);

}  // namespace engine
