#include "app/demo.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/session.hpp"
#include "engine/input/input_system.hpp"
#include "game/gameplay/progress.hpp"

namespace app {

namespace {

// A level whose walkthrough is over gets this long to reach its end screen: the longest
// scripted ending, from the last capture to the screen, runs about 11 s.
constexpr double kGraceSeconds = 15.0;
constexpr double kTimeTolerance = Session::kTimeTolerance;

enum class Result { Win, Lose, Unfinished };

const char* ResultName(Result r) {
  switch (r) {
    case Result::Win:
      return "win";
    case Result::Lose:
      return "lose";
    default:
      return "unfinished";
  }
}

bool IsShowing(const engine::Ref<engine::Object>& screen) {
  const engine::Object* o = screen.Get();
  return o != nullptr && o->activeInHierarchy();
}

// Drops what the last walkthrough left behind: its later events, a finger still down, a stick
// still pushed; the next level starts from no input.
void ReleaseInput(engine::InputSystem& input) {
  input.script() = engine::ScriptedInput{};
  for (const engine::Touch& touch : input.touches())
    if (touch.phase != engine::TouchPhase::Ended && touch.phase != engine::TouchPhase::Canceled)
      input.FingerCancel(touch.fingerId);
  for (std::string_view axis : engine::InputSystem::kAxisNames) input.SetRawAxis(axis, 0.f);
}

class LevelRun {
 public:
  LevelRun(Session& session, const DemoHost& host, int sceneIndex)
      : session_(session),
        world_(session.world()),
        host_(host),
        index_(sceneIndex),
        stem_(session.scenes().at(sceneIndex).file.stem().string()) {}

  // Loads the level and plays it to its end; false when the player quit.
  bool Play(std::ostream& out) {
    ReleaseInput(*world_.FindSystem<engine::InputSystem>());
    world_.RequestSceneLoad(index_);
    if (!host_.frame()) return false;
    start_ = world_.time().sceneLoadTime;
    name_ = world_.sceneName();
    const int coinsBefore = Coins();
    const std::optional<Result> result = PlayUntilItEnds(PlayWalkthrough() + kGraceSeconds);
    if (!result) return false;
    if (host_.levelEnded) host_.levelEnded(stem_);
    out << "level " << index_ - Gameplay::kFirstLevelIndex + 1 << " " << name_ << ": " << ResultName(*result) << ", "
        << Coins() - coinsBefore << " coins, " << std::lround(world_.time().time - start_) << " s" << std::endl;
    return Linger();
  }

 private:
  // Schedules the level's walkthrough from the load on; returns the run time it ends.
  double PlayWalkthrough() {
    const std::filesystem::path file = session_.assetsRoot() / "walkthroughs" / (stem_ + ".json");
    if (std::filesystem::exists(file)) return session_.PlayInput(file, start_);
    std::fprintf(stderr, "haunt: demo: no walkthrough %s; the level plays without input\n", file.string().c_str());
    return start_;
  }

  // Frames until the win or lose screen shows, the level loads another scene by itself, or
  // `end` (a run time) passes; empty when the player quit.
  std::optional<Result> PlayUntilItEnds(double end) {
    const engine::Ref<engine::Object> win(world_.FindById("hud/winScreen"));
    const engine::Ref<engine::Object> lose(world_.FindById("hud/loseScreen"));
    while (true) {
      if (IsShowing(win)) return Result::Win;
      if (IsShowing(lose)) return Result::Lose;
      const bool left = world_.time().sceneLoadTime != start_;
      if (left || world_.time().time >= end - kTimeTolerance) return Result::Unfinished;
      if (!host_.frame()) return std::nullopt;
    }
  }

  int Coins() const { return session_.settings().GetInt(Gameplay::ProgressKeys::kCoins, 0); }

  bool Linger() {
    const double until = world_.time().time + host_.lingerSeconds;
    while (world_.time().time < until - kTimeTolerance)
      if (!host_.frame()) return false;
    return true;
  }

  Session& session_;
  engine::World& world_;
  const DemoHost& host_;
  const int index_;
  const std::string stem_;
  std::string name_;
  double start_ = 0;
};

}  // namespace

bool RunDemo(Session& session, const DemoHost& host, std::ostream& out) {
  for (int index = Gameplay::kFirstLevelIndex; index < session.scenes().count(); ++index)
    if (!LevelRun(session, host, index).Play(out)) return false;
  return true;
}

}  // namespace app
