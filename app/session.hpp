#pragma once
// One run of the game: the World with every service wired, the stored progress, the
// analytics outbox, the scene list, and how long the run lasts.
#include <filesystem>
#include <memory>
#include <optional>

#include "app/options.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/analytics_client.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/render/screen.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_list.hpp"
#include "engine/scene/scene_loader.hpp"

namespace app {

// Whose progress a run plays on: the player's stored one, or (the demo) a fresh one of its
// own that starts from nothing, lives in memory and leaves the player's store and outbox alone.
enum class Progress { Stored, Scratch };

class Session {
 public:
  // The demo's analytics outbox in the data folder, emptied when a demo starts.
  static constexpr const char* kDemoOutboxFileName = "demo-analytics.jsonl";
  // Timers fire this much early, so a length in seconds ends on the frame a timer would.
  static constexpr double kTimeTolerance = 1e-6;

  // Resolves the data folder and assets, opens the store and the outbox, registers every
  // component type. Throws UsageError for a bad flag value, SceneError for bad data.
  explicit Session(const Options& options, Progress progress = Progress::Stored);
  ~Session();

  // Loads the first scene: --scene, or scene 0.
  void Start();
  void RunFrame(float dt);

  // Frames run at the fixed --dt: headless, and window runs that take a screenshot (so that
  // both give the same picture) or are given --dt (so that a recording replays the same).
  bool fixedStep() const { return options_.headless || options_.screenshot.has_value() || options_.dtGiven; }
  // Whether the run has lasted --frames / --seconds (headless and screenshot runs: by default
  // the input script and two seconds more, or ten seconds). A window run with neither lasts
  // until closed, or (with --screenshot) until the picture is written.
  bool RunOver() const;
  // Whether the --screenshot is due after this frame: at --at, else on the run's last frame.
  // True once; the caller takes it.
  bool TakeScreenshotDue(bool lastFrame);

  // Schedules an input script with its times moved by `offset` seconds; returns the run
  // time of its last event (the offset itself for an empty script).
  double PlayInput(const std::filesystem::path& file, double offset);

  // The screen the game sees (UI layout, touch positions, camera projections).
  void SetScreen(engine::Screen screen);
  engine::Screen screen() const;

  engine::World& world() { return world_; }
  const Options& options() const { return options_; }
  const engine::SceneList& scenes() const { return *scenes_; }
  engine::SettingsStore& settings() { return *settings_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  const std::filesystem::path& assetsRoot() const { return assetsRoot_; }

 private:
  void LoadStartScene(const std::string& scene);
  void SetRunLength(double scriptEnd);

  Options options_;
  std::filesystem::path dataDir_;
  std::filesystem::path assetsRoot_;
  engine::World world_;
  engine::ManualClock headlessClock_;
  engine::Registry registry_;
  std::unique_ptr<engine::SceneLoader> loader_;
  std::optional<engine::SceneList> scenes_;
  std::unique_ptr<engine::SettingsStore> settings_;
  std::unique_ptr<engine::AnalyticsClient> analytics_;
  // A window run given no length plays until the picture is taken.
  bool pictureEndsRun() const {
    return !options_.headless && options_.screenshot && !options_.frames && !options_.seconds;
  }

  std::optional<int64_t> frameLimit_;
  std::optional<double> secondsLimit_;  // window runs at the real frame time
  bool screenshotTaken_ = false;
};

// Where the assets folder is: --assets, $HAUNT_ASSETS, next to the executable, or the source tree.
std::filesystem::path FindAssets(const std::optional<std::string>& flag);

}  // namespace app
