#include "engine/physics/threaded_world.hpp"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>

#include "engine/core/prefetch.hpp"
#include "engine/physics/capsule_box_contact.hpp"
#include "engine/physics/contact_prefetch.hpp"
#include "engine/physics/parallel_dispatcher.hpp"
#include "engine/physics/worker_pool.hpp"

namespace engine {

namespace {

using Island = btSimulationIslandManagerMt::Island;

// Bodies a thread claims at a time in the loops over bodies, and collision objects in the bounds
// update (a smaller task each). A loop of one chunk runs on the calling thread.
constexpr int kBodiesPerChunk = 128;
constexpr int kObjectsPerBoundsChunk = 256;
// Fewer bodies than this are looped over on the calling thread: a few hundred take less time there
// than the other cores take to fetch their memory, and to hand it back to the next loop.
constexpr int kMinSharedBodies = 512;
// Fewer bodies than this in a step's islands are solved on the calling thread.
constexpr int kMinParallelIslandBodies = 128;
// How far ahead of a moving body its broadphase box reaches, in its own half-sizes.
constexpr btScalar kBoundsPrediction = 1;

// Bullet's solver, whose scratch pools can take on the others' room. Each grows its pools to the
// largest batch it has solved; since any thread may solve the largest batch, every solver is
// given the room of the largest after each step, and steps then grow the pools no more often
// than one thread's would.
class SharingSolver final : public btSequentialImpulseConstraintSolver {
 public:
  // A batch of small islands holds about a hundred bodies and their contacts, in island order
  // rather than in the order they lie in memory. Bullet's loops over them wait on each in turn;
  // asked for all at once, their misses overlap, and the batch's lines stay in the core's cache
  // for the loops that follow.
  void convertBodies(btCollisionObject** bodies, int count, const btContactSolverInfo& info) override {
    for (int i = 0; i < count; ++i) PrefetchBytes(bodies[i], sizeof(btRigidBody));
    btSequentialImpulseConstraintSolver::convertBodies(bodies, count, info);
  }
  void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override {
    for (int i = 0; i < count; ++i) PrefetchContact(*manifolds[i]);
    btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
  }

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

// Bullet's island manager. Sorting a step's manifolds into islands reads each one's bodies, a
// line of its own after its points; the manifolds lie all over the heap, and Bullet's loop waits
// for each line in turn. Asked for all at once first, their misses overlap.
class PrefetchingIslandManager final : public btSimulationIslandManagerMt {
 public:
  void addManifoldsToIslands(btDispatcher* dispatcher) override {
    btPersistentManifold** manifolds = dispatcher->getInternalManifoldPointer();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) PrefetchManifoldBodies(*manifolds[i]);
    btSimulationIslandManagerMt::addManifoldsToIslands(dispatcher);
  }
};

// Out of the box the tree's bounds are fattened by a fixed 5 cm, so a body walking at a few
// metres a second leaves its box every step, and is taken out of the tree, put back and searched
// against both trees. Stretched ahead of the body by its own half-size, a box lasts a few steps.
// Stretched further, neighbours' boxes overlap and their pairs cost more than the searches saved.
void TuneForMovers(btDbvtBroadphase& broadphase) { broadphase.setVelocityPrediction(kBoundsPrediction); }

// Aligned as its base is, and allocated through the base's aligned operator new.
class ThreadedWorld final : public btDiscreteDynamicsWorldMt {
 public:
  ThreadedWorld(ParallelDispatcher& dispatcher, btBroadphaseInterface& broadphase, IslandSolvers& solvers,
                btCollisionConfiguration& config)
      : btDiscreteDynamicsWorldMt(&dispatcher, &broadphase, &solvers, nullptr, &config), pool_(solvers.pool()) {
    // In place of the base's island manager, made and later freed as the base makes and frees it.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    auto* islands = new (btAlignedAlloc(sizeof(PrefetchingIslandManager), 16)) PrefetchingIslandManager();
    islands->setMinimumSolverBatchSize(m_solverInfo.m_minimumSolverBatchSize);
    islands->setIslandDispatchFunction(IslandSolvers::Dispatch);
    m_islandManager = islands;
  }

  // Out of the box a step walks the bodies six times around its collision and solver work:
  // gravity; damping and prediction; prediction again, for predictive contacts; integration;
  // sleep counts; clearing forces. Thousands of bodies do not stay in the caches from one walk to
  // the next, and each body's part of each walk touches only that body, so here they are two
  // walks, one before collision and one after the solver.
  //
  // The workers stay awake through the step: with thousands of bodies its stretches on the
  // stepping thread (the broadphase, the islands) can outlast their looking, and waking all of
  // them for each loop after such a stretch cost the 4,000-body frame more than their spinning.
  int stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) override {
    oneSubstep_ = maxSubSteps == 0;  // a variable step: one substep, and forces cleared after it
    WorkerPool::StayAwake awake(pool_);
    return btDiscreteDynamicsWorldMt::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
  }

 protected:
  // Bullet's bounds update, with the bounds worked out on the pool and taken into the
  // broadphase (which is not thread-safe) here, in the world's order.
  void updateAabbs() override {
    // Room for as many objects as the world has room for: this grows when the world's own list does.
    if (bounds_.size() < size_t(m_collisionObjects.capacity())) bounds_.resize(size_t(m_collisionObjects.capacity()));
    pool_.ParallelFor(m_collisionObjects.size(), kObjectsPerBoundsChunk, [&](int begin, int end, int) {
      btCollisionObject** objects = &m_collisionObjects[begin];
      VisitPrefetching(
          size_t(end - begin), [&](size_t i) { PrefetchWhole(objects[i]); },
          [&](size_t i) { Prefetch(objects[i]->getCollisionShape()); },
          [&](size_t i) { bounds_[size_t(begin) + i] = BoundsOf(*objects[i]); });
    });
    // The proxies and their tree leaves lie all over the heap: asked for ahead of their turn.
    VisitPrefetching(
        size_t(m_collisionObjects.size()), [&](size_t i) { Prefetch(bounds_[i].proxy); },
        [&](size_t i) {
          if (bounds_[i].take != Take::Nothing) Prefetch(static_cast<const btDbvtProxy*>(bounds_[i].proxy)->leaf);
        },
        [&](size_t i) { TakeBounds(*m_collisionObjects[int(i)], bounds_[i]); });
  }

  // After a step Bullet copies each moving body's pose into its motion state. The runtime's
  // bodies have none (it reads the poses back from the bodies), so that walk over every body,
  // on one thread, is not taken.
  void synchronizeMotionStates() override {}

  // Before a step Bullet works out each kinematic body's velocity from how far code moved it,
  // walking every collision object (a body may have turned kinematic since it was added): shared
  // out as the bounds are, over the same objects.
  void saveKinematicState(btScalar timeStep) override {
    ForEachPrefetched(m_collisionObjects, kObjectsPerBoundsChunk, 0, [&](btCollisionObject& object) {
      btRigidBody* body = btRigidBody::upcast(&object);
      if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
        body->saveKinematicState(timeStep);
    });
  }

  void applyGravity() override { gravityDue_ = true; }

  // Gravity (once a step, on awake bodies), damping and the predicted pose, as Bullet's loops do,
  // and the hit fraction that its predictive contacts reset.
  void predictUnconstraintMotion(btScalar timeStep) override {
    const bool gravity = std::exchange(gravityDue_, false);
    std::atomic<bool> continuous{false};
    ForEachBody([&](btRigidBody& body) {
      body.setHitFraction(1.f);
      if (body.getCcdSquareMotionThreshold() != 0) continuous.store(true, std::memory_order_relaxed);
      if (body.isStaticOrKinematicObject()) return;
      if (gravity && body.isActive()) body.applyGravity();
      // An undamped body's velocities would be multiplied by pow(1, dt), which is exactly 1: two
      // powf a body a step saved. (Bullet's "additional damping" would still need the call; no
      // body of the runtime's asks for it.)
      if (body.getLinearDamping() != 0 || body.getAngularDamping() != 0) body.applyDamping(timeStep);
      body.predictIntegratedTransform(timeStep, body.getInterpolationWorldTransform());
    });
    continuous_ = continuous.load(std::memory_order_relaxed);
  }

  // Bullet's integration and predictive contacts, whose sweeps for continuous collision share
  // the broadphase's one stack: a world where any body asks for them runs these on one thread.
  // Without sweeps, predictive contacts would only predict each body's pose again and drop it.
  void createPredictiveContacts(btScalar timeStep) override {
    if (continuous_) return btDiscreteDynamicsWorldMt::createPredictiveContacts(timeStep);
    releasePredictiveContacts();
  }

  // With no actions or tick callback between them, each body's sleep count follows its
  // integration, and in a step of one substep its forces are cleared there too.
  void integrateTransforms(btScalar timeStep) override {
    activationDone_ = forcesCleared_ = false;
    if (continuous_) return btDiscreteDynamicsWorldMt::integrateTransforms(timeStep);
    const bool activation = m_actions.size() == 0 && m_internalTickCallback == nullptr;
    const bool clear = activation && oneSubstep_;
    ForEachBody([&](btRigidBody& body) {
      btRigidBody* one = &body;
      integrateTransformsInternal(&one, 1, timeStep);
      if (activation) UpdateActivation(body, timeStep);
      if (clear) body.clearForces();
    });
    activationDone_ = activation;
    forcesCleared_ = clear;
  }

  void updateActivationState(btScalar timeStep) override {
    if (activationDone_) return;
    ForEachBody([&](btRigidBody& body) { UpdateActivation(body, timeStep); });
  }

  void clearForces() override {
    if (std::exchange(forcesCleared_, false)) return;
    ForEachBody([](btRigidBody& body) { body.clearForces(); });
  }

 private:
  // What the broadphase is to do with an object's bounds this step.
  enum class Take : char { Nothing, Bounds, LeaveSimulation };
  struct Bounds {
    btVector3 min, max;
    btBroadphaseProxy* proxy;
    Take take;
  };

  // As btCollisionWorld::updateSingleAabb works them out: the shape's bounds widened by the
  // contact threshold, and for a moving body taken over its predicted pose too. A body with
  // absurd bounds has gone wrong, and leaves the simulation rather than swamp the broadphase.
  Bounds BoundsOf(btCollisionObject& object) const {
    Bounds b;
    b.proxy = object.getBroadphaseHandle();
    b.take = m_forceUpdateAllAabbs || object.isActive() ? Take::Bounds : Take::Nothing;
    if (b.take == Take::Nothing) return b;
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    object.getCollisionShape()->getAabb(object.getWorldTransform(), b.min, b.max);
    b.min -= threshold;
    b.max += threshold;
    if (getDispatchInfo().m_useContinuous && object.getInternalType() == btCollisionObject::CO_RIGID_BODY &&
        !object.isStaticOrKinematicObject()) {
      btVector3 min, max;
      object.getCollisionShape()->getAabb(object.getInterpolationWorldTransform(), min, max);
      b.min.setMin(min - threshold);
      b.max.setMax(max + threshold);
    }
    if (!object.isStaticObject() && !((b.max - b.min).length2() < btScalar(1e12))) b.take = Take::LeaveSimulation;
    return b;
  }

  void TakeBounds(btCollisionObject& object, const Bounds& b) {
    if (b.take == Take::Bounds)
      m_broadphasePairCache->setAabb(b.proxy, b.min, b.max, m_dispatcher1);
    else if (b.take == Take::LeaveSimulation)
      object.setActivationState(DISABLE_SIMULATION);
  }

  // Each body's own count towards sleep, as Bullet's loop keeps it: a body writes only its own
  // state (islands put their bodies to sleep together, in the next step's island pass).
  static void UpdateActivation(btRigidBody& body, btScalar timeStep) {
    body.updateDeactivation(timeStep);
    if (!body.wantsSleeping()) {
      if (body.getActivationState() != DISABLE_DEACTIVATION) body.setActivationState(ACTIVE_TAG);
    } else if (body.isStaticOrKinematicObject()) {
      body.setActivationState(ISLAND_SLEEPING);
    } else {
      if (body.getActivationState() == ACTIVE_TAG) body.setActivationState(WANTS_DEACTIVATION);
      if (body.getActivationState() == ISLAND_SLEEPING) {
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
      }
    }
  }

  // Shares the bodies out over the pool. A body is several cache lines somewhere on the heap, and
  // thousands of them do not fit the caches: each is asked for a few bodies ahead of its turn.
  template <class Visit>
  void ForEachBody(const Visit& visit) {
    ForEachPrefetched(m_nonStaticRigidBodies, kBodiesPerChunk, kMinSharedBodies, visit);
  }

  // visit(item) for each of `items`, shared out over the pool (see WorkerPool::ParallelFor), each
  // item's memory asked for a few items ahead of its turn.
  template <class T, class Visit>
  void ForEachPrefetched(btAlignedObjectArray<T*>& items, int grain, int fewestShared, const Visit& visit) {
    pool_.ParallelFor(items.size(), grain, fewestShared, [&](int begin, int end, int) {
      T** chunk = &items[begin];
      VisitPrefetching(
          size_t(end - begin), [&](size_t i) { PrefetchWhole(chunk[i]); }, [](size_t) {},
          [&](size_t i) { visit(*chunk[i]); });
    });
  }

  WorkerPool& pool_;
  std::vector<Bounds> bounds_;  // by collision object, for the step in progress
  // What the step in progress has done or left to do in the walks it joined.
  bool oneSubstep_ = false;
  bool gravityDue_ = false;
  bool continuous_ = false;  // some body sweeps for continuous collision
  bool activationDone_ = false;
  bool forcesCleared_ = false;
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
  int bodies = 0;
  for (int i = 0; i < islands.size(); ++i) bodies += islands[i]->bodyArray.size();
  if (bodies < kMinParallelIslandBodies)
    SolveHere(islands, params);  // waking the workers would cost more than these take
  else
    SolveShared(islands, params);
  if (solvers_.size() > 1) SharingSolver::ShareRoom(solvers_);
}

void IslandSolvers::SolveHere(btAlignedObjectArray<Island*>& islands,
                              const btSimulationIslandManagerMt::SolverParams& params) {
  for (int i = 0; i < islands.size(); ++i) btSimulationIslandManagerMt::solveIsland(solvers_[0], *islands[i], params);
}

void IslandSolvers::SolveShared(btAlignedObjectArray<Island*>& islands,
                                const btSimulationIslandManagerMt::SolverParams& params) {
  // Marked while the others are solved, so that they are not looked through twice.
  touchesKinematic_.assign(size_t(islands.size()), false);
  pool_.ParallelFor(islands.size(), 1, [&](int begin, int end, int slot) {
    for (int i = begin; i < end; ++i) {
      if (TouchesKinematic(*islands[i]))
        touchesKinematic_[size_t(i)] = true;
      else
        btSimulationIslandManagerMt::solveIsland(solvers_[size_t(slot)], *islands[i], params);
    }
  });
  for (int i = 0; i < islands.size(); ++i)
    if (touchesKinematic_[size_t(i)]) btSimulationIslandManagerMt::solveIsland(solvers_[0], *islands[i], params);
}

std::unique_ptr<btDiscreteDynamicsWorldMt> MakeThreadedWorld(ParallelDispatcher& dispatcher,
                                                             btDbvtBroadphase& broadphase, IslandSolvers& solvers,
                                                             btCollisionConfiguration& config) {
  TuneForMovers(broadphase);
  RegisterCapsuleBoxContacts(dispatcher);
  return std::make_unique<ThreadedWorld>(dispatcher, broadphase, solvers, config);
}

}  // namespace engine
