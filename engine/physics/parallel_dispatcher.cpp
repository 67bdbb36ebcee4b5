#include "engine/physics/parallel_dispatcher.hpp"

#include <algorithm>

#include "engine/physics/worker_pool.hpp"

namespace engine {

namespace {

// Pairs a worker claims at a time: enough to cover the cost of claiming.
constexpr int kPairsPerChunk = 16;

// The pair a thread is running, while this dispatcher's pairs run in parallel.
struct RunningPair {
  const ParallelDispatcher* dispatcher = nullptr;
  int pair = 0;
  int changes = 0;
};
thread_local RunningPair tRunning;

}  // namespace

ParallelDispatcher::ParallelDispatcher(btCollisionConfiguration* config, WorkerPool& pool)
    : btCollisionDispatcher(config), pool_(pool) {}

ParallelDispatcher::~ParallelDispatcher() = default;

void ParallelDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                                   btDispatcher* dispatcher) {
  btBroadphasePairArray& pairs = pairCache->getOverlappingPairArray();
  if (pool_.threads() == 1 || pairs.size() < kMinParallelPairs)
    return btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
  ++parallelDispatches_;
  // A pair makes at most one manifold unless its shapes are compounds: room for a step's
  // changes is there before the pairs run (and grows, under the lock, only past that).
  changes_.reserve(size_t(pairs.size()));
  // The pairs in their array's order, as Bullet's own dispatcher runs them.
  btNearCallback nearCallback = getNearCallback();
  pool_.ParallelFor(pairs.size(), kPairsPerChunk, [&](int begin, int end, int) {
    for (int i = begin; i < end; ++i) {
      tRunning = {this, i, 0};
      nearCallback(pairs[i], *this, info);
    }
    tRunning = {};
  });
  ApplyManifoldChanges();
}

btPersistentManifold* ParallelDispatcher::getNewManifold(const btCollisionObject* body0,
                                                         const btCollisionObject* body1) {
  if (tRunning.dispatcher != this) return btCollisionDispatcher::getNewManifold(body0, body1);
  std::lock_guard lock(mutex_);
  btPersistentManifold* manifold = btCollisionDispatcher::getNewManifold(body0, body1);
  m_manifoldsPtr.pop_back();  // listed again in pair order once the pairs are done
  Record(manifold, true);
  return manifold;
}

void ParallelDispatcher::releaseManifold(btPersistentManifold* manifold) {
  if (tRunning.dispatcher != this) return btCollisionDispatcher::releaseManifold(manifold);
  std::lock_guard lock(mutex_);
  Record(manifold, false);
}

void* ParallelDispatcher::allocateCollisionAlgorithm(int size) {
  std::lock_guard lock(mutex_);
  return btCollisionDispatcher::allocateCollisionAlgorithm(size);
}

void ParallelDispatcher::freeCollisionAlgorithm(void* ptr) {
  std::lock_guard lock(mutex_);
  btCollisionDispatcher::freeCollisionAlgorithm(ptr);
}

void ParallelDispatcher::Record(btPersistentManifold* manifold, bool made) {
  changes_.push_back({tRunning.pair, tRunning.changes++, manifold, made});
}

void ParallelDispatcher::ApplyManifoldChanges() {
  std::sort(changes_.begin(), changes_.end(), [](const ManifoldChange& a, const ManifoldChange& b) {
    return a.pair != b.pair ? a.pair < b.pair : a.order < b.order;
  });
  for (const ManifoldChange& change : changes_) {
    if (change.made) {
      change.manifold->m_index1a = m_manifoldsPtr.size();
      m_manifoldsPtr.push_back(change.manifold);
    } else {
      btCollisionDispatcher::releaseManifold(change.manifold);
    }
  }
  changes_.clear();
}

}  // namespace engine
