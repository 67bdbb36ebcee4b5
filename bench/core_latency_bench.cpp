// How long a cache line written on one core takes to reach another, over every pair of the cores
// this process may run on. Every loop the physics shares out over threads pays this for each
// line one thread reads after another wrote it, so it says how big a loop must be to gain from
// threads on a machine. Two threads pinned to the pair bounce one line between them; the one-way
// time is half a round trip. "hop_ns_min", "hop_ns_median" and "hop_ns_max" are over the pairs.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kWarmUpTrips = 500;
constexpr int kRoundTrips = 5000;
// A line arrives within a few hundred polls; a wait far longer means the other thread is not
// running (a busy machine), and polling on would hold its core for a whole time slice.
constexpr int kPollsBeforeYielding = 100000;

std::vector<int> CoresIn(const cpu_set_t& set) {
  std::vector<int> cores;
  for (int core = 0; core < CPU_SETSIZE; ++core)
    if (CPU_ISSET(core, &set)) cores.push_back(core);
  return cores;
}

void PinTo(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// Nanoseconds one way from core `from` to core `to`, once both threads sit on their cores and
// the line has made a few trips.
double OneWayNs(int from, int to) {
  alignas(64) std::atomic<int> turn{0};
  auto waitFor = [&](int value) {
    for (int polls = 0; turn.load(std::memory_order_acquire) != value; ++polls)
      if (polls > kPollsBeforeYielding) std::this_thread::yield();
  };
  std::thread echo([&] {
    PinTo(to);
    for (int i = 0; i < kWarmUpTrips + kRoundTrips; ++i) {
      waitFor(2 * i + 1);
      turn.store(2 * i + 2, std::memory_order_release);
    }
  });
  PinTo(from);
  auto roundTrips = [&](int first, int count) {
    for (int i = first; i < first + count; ++i) {
      turn.store(2 * i + 1, std::memory_order_release);
      waitFor(2 * i + 2);
    }
  };
  roundTrips(0, kWarmUpTrips);
  auto start = std::chrono::steady_clock::now();
  roundTrips(kWarmUpTrips, kRoundTrips);
  std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  echo.join();
  return elapsed.count() / (2.0 * kRoundTrips);
}

void BM_CacheLineHop(benchmark::State& state) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  const std::vector<int> cores = CoresIn(allowed);
  std::vector<double> hops;
  for (auto _ : state) {
    hops.clear();
    for (int from : cores)
      for (int to : cores)
        if (from != to) hops.push_back(OneWayNs(from, to));
  }
  pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
  if (hops.empty()) return state.SetLabel("one core: no pairs");
  std::sort(hops.begin(), hops.end());
  state.counters["hop_ns_min"] = hops.front();
  state.counters["hop_ns_median"] = hops[hops.size() / 2];
  state.counters["hop_ns_max"] = hops.back();
  state.counters["pairs"] = double(hops.size());
}

BENCHMARK(BM_CacheLineHop)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
