#include "engine/physics/parallel_dispatcher.hpp"

#include <algorithm>

#include "engine/core/prefetch.hpp"
#include "engine/physics/collision_user_data.hpp"
#include "engine/physics/contact_prefetch.hpp"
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
    : btCollisionDispatcher(config), pool_(pool), manifolds_(size_t(pool.threads())) {}

ParallelDispatcher::~ParallelDispatcher() = default;

void ParallelDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                                   btDispatcher* dispatcher) {
  btBroadphasePairArray& pairs = pairCache->getOverlappingPairArray();
  // Bullet's own dispatcher runs the pairs in their array's order, unless asked to sort them.
  if (info.m_deterministicOverlappingPairs)
    return btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
  btNearCallback nearCallback = getNearCallback();
  if (pool_.threads() == 1 || pairs.size() < kMinParallelPairs) {
    RunPairs(pairs, 0, pairs.size(), manifolds_[0], [&](int i) { nearCallback(pairs[i], *this, info); });
    return;
  }
  ++parallelDispatches_;
  // A pair makes at most one manifold unless its shapes are compounds: room for a step's
  // changes is there before the pairs run (and grows, under the lock, only past that).
  changes_.reserve(size_t(pairs.size()));
  pool_.ParallelFor(pairs.size(), kPairsPerChunk, [&](int begin, int end, int slot) {
    RunPairs(pairs, begin, end, manifolds_[size_t(slot)], [&](int i) {
      tRunning = {this, i, 0};
      nearCallback(pairs[i], *this, info);
    });
    tRunning = {};
  });
  ApplyManifoldChanges();
}

// A pair is a chain of loads: its proxies and algorithm, then their objects, then the objects'
// shapes and the algorithm's manifolds. Each link is asked for a few pairs ahead of its turn.
template <class Run>
void ParallelDispatcher::RunPairs(btBroadphasePairArray& pairs, int begin, int end, btManifoldArray& manifolds,
                                  const Run& run) {
  auto pair = [&](size_t k) -> btBroadphasePair& { return pairs[begin + int(k)]; };
  VisitPrefetching(
      size_t(end - begin),
      [&](size_t k) {
        Prefetch(pair(k).m_pProxy0);
        Prefetch(pair(k).m_pProxy1);
        Prefetch(pair(k).m_algorithm);
      },
      [&](size_t k) {
        PrefetchWhole(&ObjectOf(*pair(k).m_pProxy0));
        PrefetchWhole(&ObjectOf(*pair(k).m_pProxy1));
      },
      [&](size_t k) {
        Prefetch(ObjectOf(*pair(k).m_pProxy0).getCollisionShape());
        Prefetch(ObjectOf(*pair(k).m_pProxy1).getCollisionShape());
        if (!pair(k).m_algorithm) return;  // made on the pair's first turn
        manifolds.resize(0);
        pair(k).m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) PrefetchContact(*manifolds[i]);
      },
      [&](size_t k) { run(begin + int(k)); });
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
