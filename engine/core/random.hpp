#pragma once
#include <cstdint>
#include <random>

namespace engine {

// Seedable source of random integers; one per World so a seeded run repeats exactly.
class Random {
 public:
  explicit Random(uint64_t seed = std::random_device{}()) : engine_(seed) {}
  void Seed(uint64_t seed) { engine_.seed(seed); }
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Our own mapping rather than std::uniform_int_distribution, whose output differs between libraries.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = engine_();
    while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
  }
  float Value01() { return static_cast<float>((engine_() >> 40) * (1.0 / 16777216.0)); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
