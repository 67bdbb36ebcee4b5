#pragma once
// A level played by its win walkthrough on progress of its own, and which of its frames are
// steady: the benchmark times and counts them, the steady-frame test checks they allocate.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/session.hpp"
#include "engine/render/gl/frame_desc.hpp"

namespace bench {

// Longer than any win walkthrough; a play that never shows the win screen ends here.
inline constexpr double kMaxPlaySeconds = 40.0;
inline constexpr float kPlayDt = 1.f / 60.f;
// Frames up to the physics' first step (it steps at 30 Hz) may allocate their working room.
inline constexpr int64_t kWarmUpFrames = 2;

struct Level {
  std::string name;  // for reports
  std::filesystem::path scene, walkthrough;
  int width = 540, height = 960;
};

// Every level of the shipped scene list with its win walkthrough, at the given size.
std::vector<Level> ShippedLevels(int width, int height);

// The level's headless session, on a data folder of its own that goes with it.
class LevelSession {
 public:
  explicit LevelSession(const Level& level);
  ~LevelSession();
  LevelSession(const LevelSession&) = delete;
  LevelSession& operator=(const LevelSession&) = delete;
  app::Session& session() { return session_; }

 private:
  std::filesystem::path data_;
  app::Session session_;
};

// Runs frames (`step` runs one) until the win screen has shown for a second or the time is
// up; says whether the level was won.
template <class Step>
bool PlayThrough(app::Session& session, Step&& step) {
  engine::World& world = session.world();
  const engine::Ref<engine::Object> win(world.FindById("hud/winScreen"));
  double winShownAt = -1;
  while (!session.RunOver() && (winShownAt < 0 || world.time().time - winShownAt < 1.0)) {
    step();
    if (winShownAt < 0 && win.Get() && win->activeInHierarchy()) winShownAt = world.time().time;
  }
  return winShownAt >= 0;
}

// The frames of a play in which something observable happens: whatever the trace reports (a
// trigger, an activation, a sound, a capture, coins...), in order. Plays are deterministic, so
// another play of the level has its events on the same frames. `won` says whether it won.
std::vector<int64_t> EventFrames(const Level& level, bool& won);

// Tells the steady frames of a play from the others, frame by frame: the warm-up, the event
// frames, and frames in which something appears for the first time (an object made from a
// template, a timer or stream set going, a texture first drawn, more items of a kind than the
// picture ever held) or two colliders come near each other are not steady.
class SteadyFrames {
 public:
  explicit SteadyFrames(std::vector<int64_t> eventFrames) : events_(std::move(eventFrames)) {}
  // After each frame.
  bool Steady(engine::World& world, const engine::gl::FrameDesc& frame);

 private:
  bool NewObject(const engine::World& world);
  bool NewTimer(engine::World& world);
  bool NewCollisionPair(const engine::World& world);
  bool More(size_t count);
  bool NewTexture(const engine::gl::TextureImage& texture);

  std::vector<int64_t> events_;
  size_t objectCount_ = 0;
  uint64_t timersStarted_ = 0;
  size_t collisionPairs_ = 0;
  const engine::Object* lastObject_ = nullptr;
  std::vector<size_t> most_;
  size_t next_ = 0;
  std::vector<std::pair<uint64_t, uint32_t>> textures_;
};

}  // namespace bench
