#pragma once
#include <chrono>

namespace engine {

// The local wall clock, injectable so tests and headless runs can control it.
class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

// A clock that moves only when told to: headless runs advance it by each frame's delta,
// so a run's seconds-on-level are reproducible.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(TimePoint start = std::chrono::system_clock::now()) : now_(start) {}
  TimePoint Now() const override { return now_; }
  void Advance(double seconds) {
    now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
  }
  void Set(TimePoint t) { now_ = t; }

 private:
  TimePoint now_;
};

inline double SecondsBetween(Clock::TimePoint from, Clock::TimePoint to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace engine
