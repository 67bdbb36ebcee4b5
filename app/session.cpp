#include "app/session.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <unistd.h>

#include "app/game_screen.hpp"
#include "app/registration.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/render/render_system.hpp"

namespace app {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

fs::path FindAssets(const std::optional<std::string>& flag) {
  auto usable = [](const fs::path& p) { return fs::exists(p / "scenes" / "scenes.json"); };
  if (flag) {
    if (!usable(*flag)) throw UsageError("--assets: no scenes/scenes.json under \"" + *flag + "\"");
    return *flag;
  }
  if (const char* env = std::getenv("HAUNT_ASSETS"); env && *env && usable(env)) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec)
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
      if (usable(dir / "assets")) return dir / "assets";
  if (usable(fs::path(HAUNT_SOURCE_DIR) / "assets")) return fs::path(HAUNT_SOURCE_DIR) / "assets";
  throw std::runtime_error("cannot find the assets folder (give --assets DIR or set HAUNT_ASSETS)");
}

Session::Session(const Options& options, Progress progress)
    : options_(options), dataDir_(engine::ResolveDataDir(options.dataDir)), assetsRoot_(FindAssets(options.assets)) {
  world_.log().OpenFile((dataDir_ / "haunt.log").string());
  if (options_.trace) world_.trace().OpenFile(*options_.trace);
  if (options_.seed) world_.random().Seed(*options_.seed);
  // Fixed-step runs keep their own clock so seconds-on-level repeat exactly.
  if (fixedStep()) world_.SetClock(&headlessClock_);

  fs::path outbox = dataDir_ / engine::AnalyticsClient::kOutboxFileName;
  if (progress == Progress::Scratch) {
    settings_ = engine::SettingsStore::OpenInMemory();
    outbox = dataDir_ / kDemoOutboxFileName;
    std::error_code notThere;
    fs::remove(outbox, notThere);
  } else {
    settings_ = engine::SettingsStore::Open(dataDir_, &world_.log());
  }
  settings_->SetWriteObserver([this](std::string_view key, int value) {
    if (world_.trace().enabled()) world_.trace().Emit("settings", "", {{"param", std::string(key)}, {"value", value}});
  });
  engine::SettingsStore::SetShared(settings_.get());

  analytics_ = std::make_unique<engine::AnalyticsClient>(outbox, world_.clock());
  analytics_->SetObserver([this](std::string_view kind, std::string_view event, const Json& params) {
    if (world_.trace().enabled()) world_.trace().Emit(kind, "", {{"param", std::string(event)}, {"value", params}});
  });
  engine::AnalyticsClient::SetShared(analytics_.get());

  RegisterAllTypes(registry_);
  loader_ = std::make_unique<engine::SceneLoader>(registry_, assetsRoot_);
  scenes_ = engine::SceneList::Load(assetsRoot_ / "scenes" / "scenes.json");
  scenes_->Attach(world_, *loader_);
  InstallServices(world_, assetsRoot_);
  SetScreen(GameScreenFor(options_.width, options_.height));
  SetRunLength(options_.input ? PlayInput(*options_.input, 0) : -1);
}

Session::~Session() {
  world_.UnloadScene();
  engine::AnalyticsClient::SetShared(nullptr);
  engine::SettingsStore::SetShared(nullptr);
}

void Session::SetRunLength(double scriptEnd) {
  const double dt = options_.dt;
  auto framesFor = [dt](double seconds) { return std::lround(std::ceil(seconds / dt - 1e-9)); };
  if (options_.frames) {
    frameLimit_ = *options_.frames;
  } else if (options_.seconds) {
    if (fixedStep()) frameLimit_ = framesFor(*options_.seconds);
    else secondsLimit_ = *options_.seconds;
  } else if (options_.headless) {
    // Unless told otherwise: ten seconds, or the input script and two seconds more.
    frameLimit_ = std::lround(std::ceil((scriptEnd >= 0 ? scriptEnd + 2.0 : 10.0) / dt));
  }
  // A screenshot later than the run's end makes the run last until it.
  if (frameLimit_ && options_.screenshotAt) frameLimit_ = std::max(*frameLimit_, framesFor(*options_.screenshotAt));
}

double Session::PlayInput(const fs::path& file, double offset) {
  std::vector<ScriptedEvent> events = ReadScriptedInput(file);
  ScheduleScriptedInput(events, world_, registry_, offset);
  return offset + (events.empty() ? 0 : events.back().t);
}

void Session::SetScreen(engine::Screen screen) { engine::RenderSystem::Of(world_).screen() = screen; }
engine::Screen Session::screen() const { return engine::RenderSystem::Of(world_).screen(); }

void Session::Start() { LoadStartScene(options_.scene.value_or("0")); }

void Session::LoadStartScene(const std::string& scene) {
  int index = -1;
  bool numeric = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
  if (numeric) {
    index = std::stoi(scene);
    if (index >= scenes_->count())
      throw UsageError("--scene: no scene at index " + scene + " (the list has " + std::to_string(scenes_->count()) + ")");
  } else if (scene.ends_with(".json") || scene.find('/') != std::string::npos) {
    fs::path file = fs::absolute(scene);
    if (!fs::exists(file)) throw UsageError("--scene: no such file \"" + scene + "\"");
    // A file of the list keeps its index, so level transitions work from it.
    for (int i = 0; i < scenes_->count(); ++i)
      if (fs::equivalent(scenes_->at(i).file, file)) index = i;
    if (index < 0) {
      loader_->Load(world_, file, -1);
      return;
    }
  } else {
    index = scenes_->Find(scene);
    if (index < 0) throw UsageError("--scene: no scene named \"" + scene + "\"");
  }
  loader_->Load(world_, scenes_->at(index).file, index);
}

void Session::RestartScene() {
  if (world_.sceneIndex() >= 0) {
    world_.RequestSceneLoad(world_.sceneIndex());
    return;
  }
  // A file off the scene list: the world cannot load it by index, so load it here.
  world_.UnloadScene();
  Start();
}

void Session::RunFrame(float dt) {
  world_.Frame(dt);
  headlessClock_.Advance(dt);
}

bool Session::RunOver() const {
  if (frameLimit_) return world_.time().frame >= *frameLimit_;
  if (secondsLimit_) return world_.time().time >= *secondsLimit_ - kTimeTolerance;
  return false;
}

bool Session::TakeScreenshotDue(bool lastFrame) {
  if (!options_.screenshot || screenshotTaken_) return false;
  const bool atTime = options_.screenshotAt && world_.time().time >= *options_.screenshotAt - kTimeTolerance;
  screenshotTaken_ = lastFrame || atTime;
  return screenshotTaken_;
}

void Session::WriteStateDump(const fs::path& file) {
  Json objects = Json::array();
  for (const auto& o : world_.objects()) {
    Json components = Json::array();
    for (const auto& c : o->components()) {
      if (c.get() == &o->transform()) continue;
      components.push_back({{"type", std::string(c->TypeName())}, {"enabled", c->enabled()}});
    }
    engine::Vec3 p = o->transform().position();
    engine::Vec3 r = o->transform().eulerAngles();
    auto round = [](float v) { return std::round(v * 1e4) / 1e4; };
    objects.push_back({{"id", o->id()},
                       {"name", o->name()},
                       {"tag", o->tag()},
                       {"active", o->activeSelf()},
                       {"activeInHierarchy", o->activeInHierarchy()},
                       {"position", {round(p.x), round(p.y), round(p.z)}},
                       {"rotation", {round(r.x), round(r.y), round(r.z)}},
                       {"components", components}});
  }
  Json settings = Json::object();
  for (const auto& [key, value] : settings_->All()) settings[key] = value;
  Json dump = {{"scene", {{"index", world_.sceneIndex()}, {"name", world_.sceneName()}}},
               {"time", std::round(world_.time().time * 1e6) / 1e6},
               {"frame", world_.time().frame},
               {"coins", settings_->GetInt("Coins", 0)},
               {"settings", settings},
               {"objects", objects}};
  std::ofstream out(file);
  out << dump.dump(2) << "\n";
  if (!out) throw std::runtime_error("cannot write state dump " + file.string());
}

}  // namespace app
