/*
 * Wires one run together and decides where it starts and when it ends. The constructor opens the
 * log, trace and stores, links them to the world, then registers types, reads the scene list,
 * installs the game's services and works out the run length; no scene is loaded until Start. After
 * that the caller repeats RunFrame, asks whether a screenshot is due, and asks RunOver. Both
 * answers come from the world's frame count and time, so they describe the frames already run.
 */
#include "app/session.hpp"

#include <unistd.h>

#include <algorithm>

#include "app/game_screen.hpp"
#include "engine/input/scripted_input_file.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/platform/platform_services.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/register_all.hpp"

namespace app {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A folder counts as assets only if it holds scenes/scenes.json. A flag that fails this test is an
// error, whereas an unusable HAUNT_ASSETS is passed over and the search goes on.
fs::path FindAssets(const std::optional<std::string>& flag) {
  auto usable = [](const fs::path& p) { return fs::exists(p / "scenes" / "scenes.json"); };
  if (flag) {
    if (!usable(*flag)) throw UsageError("--assets: no scenes/scenes.json under \"" + *flag + "\"");
    return *flag;
  }
  if (const char* env = std::getenv("HAUNT_ASSETS"); env && *env && usable(env)) return env;
  std::error_code ec;
  // Walks up from the executable: for /w/build/bin/haunt it tries /w/build/bin/assets,
  // /w/build/assets and /w/assets, and stops before the root. If the link cannot be read, this
  // step is skipped.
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
  // A scratch run starts by deleting the demo outbox of the run before; the error code is ignored
  // because the file may not exist.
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
  // The client is given the world's clock, so the choice of the fixed-step clock above has to come
  // first.
  analytics_ = std::make_unique<engine::AnalyticsClient>(outbox, world_.clock());
  analytics_->SetObserver([this](std::string_view kind, std::string_view event, const Json& params) {
    if (world_.trace().enabled()) world_.trace().Emit(kind, "", {{"param", std::string(event)}, {"value", params}});
  });
  engine::PlatformServices::Link(world_, settings_.get(), analytics_.get());

  game::RegisterAllTypes(registry_);
  loader_ = std::make_unique<engine::SceneLoader>(registry_, assetsRoot_);
  scenes_ = engine::SceneList::Load(assetsRoot_ / "scenes" / "scenes.json");
  scenes_->Attach(world_, *loader_);
  game::InstallServices(world_, assetsRoot_);
  SetScreen(GameScreenFor(options_.width, options_.height));
  SetRunLength(options_.input ? PlayInput(*options_.input, 0) : -1);
}

// The scene is unloaded while the settings and analytics still exist. The world is declared before
// them and so outlives them, which is why its links to them are cleared here.
Session::~Session() {
  world_.UnloadScene();
  engine::PlatformServices::Link(world_, nullptr, nullptr);
}

// --frames wins over --seconds, and fixed-step runs turn seconds into a frame count. A negative
// scriptEnd means there is no input script; a script whose last event is at 3 s gives a default
// length of 5 s.
void Session::SetRunLength(double scriptEnd) {
  const double dt = options_.dt;
  if (options_.frames) {
    frameLimit_ = *options_.frames;
  } else if (options_.seconds) {
    if (fixedStep())
      frameLimit_ = RunFrames(*options_.seconds, dt, "--seconds");
    else
      secondsLimit_ = *options_.seconds;
  } else if (options_.headless || options_.screenshot) {
    // Unless told otherwise: ten seconds, or the input script and two seconds more. A window
    // taking a screenshot lasts as long as headless, so that both show the same moment.
    frameLimit_ = scriptEnd >= 0 ? RunFrames(scriptEnd + 2.0, dt, "--input: its last event and 2 s more")
                                 : RunFrames(10.0, dt, "the default length");
  }
  // A screenshot later than the run's end makes the run last until it.
  if (frameLimit_ && options_.screenshotAt)
    frameLimit_ = std::max(*frameLimit_, RunFrames(*options_.screenshotAt, dt, "--at"));
}

double Session::PlayInput(const fs::path& file, double offset) {
  const engine::ScriptedInputFile input = engine::ReadScriptedInput(file, registry_);
  engine::UiSystem& ui = *world_.FindSystem<engine::UiSystem>();
  engine::ScheduleScriptedInput(
      input, world_, registry_, [&ui](engine::Object& o) { ui.Click(o); }, offset);
  // With an offset of 12 and a last event at 3.5 this returns 15.5.
  return offset + (input.events.empty() ? 0 : input.events.back().t);
}

void Session::SetScreen(engine::Screen screen) { engine::RenderSystem::Of(world_).screen() = screen; }
engine::Screen Session::screen() const { return engine::RenderSystem::Of(world_).screen(); }

void Session::Start() { LoadStartScene(options_.scene.value_or("0")); }

// Digits alone are an index, text ending in .json or containing a slash is a file, and the rest is
// looked up as a scene name.
void Session::LoadStartScene(const std::string& scene) {
  int index = -1;
  bool numeric = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
  if (numeric) {
    index = std::stoi(scene);
    if (index >= scenes_->count())
      throw UsageError("--scene: no scene at index " + scene + " (the list has " + std::to_string(scenes_->count()) +
                       ")");
  } else if (scene.ends_with(".json") || scene.find('/') != std::string::npos) {
    fs::path file = fs::absolute(scene);
    if (!fs::exists(file)) throw UsageError("--scene: no such file \"" + scene + "\"");
    // A file of the list keeps its index, so level transitions work from it.
    for (int i = 0; i < scenes_->count(); ++i)
      if (fs::equivalent(scenes_->at(i).file, file)) index = i;
    // A file outside the list is loaded with index -1.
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

// The manual clock moves after the frame, so code inside a fixed-step frame reads the time before
// this step.
void Session::RunFrame(float dt) {
  world_.Frame(dt);
  headlessClock_.Advance(dt);
}

bool Session::RunOver() const {
  // Checked before the frame limit, so a window run with --at 3 and no length stops once its
  // picture is taken instead of lasting the default ten seconds.
  if (pictureEndsRun() && screenshotTaken_) return true;
  if (frameLimit_) return world_.time().frame >= *frameLimit_;
  if (secondsLimit_) return world_.time().time >= *secondsLimit_ - kTimeTolerance;
  return false;
}

bool Session::TakeScreenshotDue(bool lastFrame) {
  if (!options_.screenshot || screenshotTaken_) return false;
  const bool atTime = options_.screenshotAt && world_.time().time >= *options_.screenshotAt - kTimeTolerance;
  // Latches the answer: once true, the guard above returns false for the rest of the run, so a
  // caller that ignores a true result loses the picture.
  screenshotTaken_ = lastFrame || atTime;
  return screenshotTaken_;
}

}  // namespace app
