#pragma once
// Bullet's narrowphase with the pairs of a step shared out over worker threads, giving bit for
// bit what Bullet's own dispatcher gives on one thread (internal to engine/physics).
//
// Debian's Bullet is built without BT_THREADSAFE: its task schedulers are stubs, its parallel
// loops run inline and its spin locks do nothing, so its own multithreaded world runs on one
// thread. The pairs themselves are independent (each owns its algorithm and manifold; shapes and
// poses are only read), so this dispatcher runs them in parallel and keeps to itself the two
// things that are shared: the allocators, behind a lock, and the dispatcher's list of contact
// manifolds, whose order decides the order the solver meets contacts in. Manifolds made or
// released while the pairs run are applied to that list afterwards in pair order, as one thread
// would have made and released them. On one thread or many, the pairs run in their array's
// order, as Bullet's own dispatcher runs them, each pair's objects asked for a few pairs ahead.
#include <btBulletCollisionCommon.h>

#include <mutex>
#include <vector>

namespace engine {

class WorkerPool;

class ParallelDispatcher final : public btCollisionDispatcher {
 public:
  // Below this many pairs a step runs on the calling thread: waking workers would cost more.
  static constexpr int kMinParallelPairs = 64;

  // The pool's threads share the pairs; it outlives the dispatcher.
  ParallelDispatcher(btCollisionConfiguration* config, WorkerPool& pool);
  ~ParallelDispatcher() override;

  // Steps so far whose pairs were shared out over more than one thread.
  int parallelDispatches() const { return parallelDispatches_; }

  void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;
  btPersistentManifold* getNewManifold(const btCollisionObject* body0, const btCollisionObject* body1) override;
  void releaseManifold(btPersistentManifold* manifold) override;
  void* allocateCollisionAlgorithm(int size) override;
  void freeCollisionAlgorithm(void* ptr) override;

 private:
  struct ManifoldChange {
    int pair;
    int order;  // among its pair's changes
    btPersistentManifold* manifold;
    bool made;  // else released
  };

  // Calls run(i) for the pairs [begin, end), in order, on the thread whose scratch `manifolds` is.
  template <class Run>
  void RunPairs(btBroadphasePairArray& pairs, int begin, int end, btManifoldArray& manifolds, const Run& run);
  void Record(btPersistentManifold* manifold, bool made);
  void ApplyManifoldChanges();

  WorkerPool& pool_;
  int parallelDispatches_ = 0;
  std::mutex mutex_;                        // Bullet's pool allocators and changes_
  std::vector<ManifoldChange> changes_;     // this step's, while its pairs run
  std::vector<btManifoldArray> manifolds_;  // by pool slot: a pair's manifolds, to ask for ahead
};

}  // namespace engine
