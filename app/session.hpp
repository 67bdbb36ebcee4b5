#pragma once
// One run of the game: the World with every service wired, the stored progress, the
// analytics outbox, the scene list, and the headless frame loop.
#include <filesystem>
#include <memory>
#include <optional>

#include "app/options.hpp"
#include "app/scripted_input.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/analytics_client.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_list.hpp"
#include "engine/scene/scene_loader.hpp"

namespace app {

class Session {
 public:
  // Resolves the data folder and assets, opens the store and the outbox, registers every
  // component type. Throws UsageError for a bad flag value, SceneError for bad data.
  explicit Session(const Options& options);
  ~Session();

  // Loads the first scene: --scene, or scene 0.
  void Start();
  // Runs frames at the fixed delta until --frames / --seconds (or the input script) is done.
  void RunHeadless();
  void RunFrame(float dt);
  void WriteStateDump(const std::filesystem::path& file);

  engine::World& world() { return world_; }
  engine::SettingsStore& settings() { return *settings_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  const std::filesystem::path& assetsRoot() const { return assetsRoot_; }

 private:
  void LoadStartScene(const std::string& scene);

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
  double scriptEnd_ = -1;  // time of the input script's last event; -1 without a script
};

// Where the assets folder is: --assets, $HAUNT_ASSETS, next to the executable, or the source tree.
std::filesystem::path FindAssets(const std::optional<std::string>& flag);

}  // namespace app
