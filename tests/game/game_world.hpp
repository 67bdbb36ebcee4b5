#pragma once
// A World with the runtime's and the game's services and types, for tests over scenes: load a scene from a
// JSON string or a file, run frames at a fixed frame time, feed touches and axes, read the
// trace and the error log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/scripted_input_file.hpp"
#include "engine/platform/analytics_client.hpp"
#include "engine/platform/platform_services.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/movement/character_movement.hpp"
#include "game/register_all.hpp"

namespace game::testing {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The repository's assets: templates, animators and the real scenes.
inline fs::path AssetsRoot() { return fs::path(HAUNT_SOURCE_DIR) / "assets"; }

class GameWorld {
 public:
  static constexpr float kFrameTime = 1.f / 60.f;

  GameWorld() {
    game::RegisterAllTypes(registry);
    game::InstallServices(world, AssetsRoot());
    world.SetObjectFactory(&loader);
    // The real scenes read progress and report analytics: give them a store and an outbox.
    fs::create_directories(scratch_);
    analytics = std::make_unique<engine::AnalyticsClient>(scratch_ / "analytics.jsonl", world.clock());
    engine::PlatformServices::Link(world, settings.get(), analytics.get());
    world.trace().Record(true);
    world.log().SetEcho(false);
    // Process-wide: a test that locks must not stop the next one.
    Movement::CharacterMovement::Locked = false;
  }
  ~GameWorld() {
    world.UnloadScene();
    engine::PlatformServices::Link(world, nullptr, nullptr);
    Movement::CharacterMovement::Locked = false;
    analytics.reset();
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  // ---- scenes
  // `json` is a whole scene file ({"name": ..., "objects": [...]}) or just its objects array.
  void LoadScene(std::string_view json) {
    std::string text(json);
    size_t first = text.find_first_not_of(" \n\t");
    if (first != std::string::npos && text[first] == '[') text = R"({"name": "Test", "objects": )" + text + "}";
    fs::create_directories(scratch_);
    fs::path file = scratch_ / ("scene" + std::to_string(++scenes_) + ".json");
    std::ofstream(file) << text;
    LoadSceneFile(file);
  }
  void LoadSceneFile(const fs::path& file) { loader.Load(world, file, -1); }

  // ---- time
  void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) world.Frame(frameTime);
  }
  // Frames of frameTime covering `seconds` (rounded to the nearest frame).
  void Run(double seconds) { RunFrames(static_cast<int>(seconds / frameTime + 0.5)); }
  double Now() const { return world.time().time; }

  // ---- input (takes effect at the next frame's sample)
  engine::InputSystem& input() { return *world.FindSystem<engine::InputSystem>(); }
  void Axes(float horizontal, float vertical) {
    input().SetRawAxis("Horizontal", horizontal);
    input().SetRawAxis("Vertical", vertical);
  }
  engine::Vec2 ScreenSize() { return world.FindSystem<engine::RenderSystem>()->screen().size(); }
  // Schedules a scripted input file (a walkthrough) from now on: touches, axes, clicks and calls.
  void FeedWalkthrough(const fs::path& file) {
    engine::UiSystem& ui = *world.FindSystem<engine::UiSystem>();
    engine::ScheduleScriptedInput(
        engine::ReadScriptedInput(file, registry), world, registry, [&ui](engine::Object& o) { ui.Click(o); }, Now());
  }

  // ---- objects
  engine::Object& Find(std::string_view id) {
    engine::Object* o = world.FindById(id);
    if (!o) throw std::runtime_error("no object \"" + std::string(id) + "\"");
    return *o;
  }
  template <class T>
  T& Get(std::string_view id) {
    T* c = Find(id).GetComponent<T>();
    if (!c) throw std::runtime_error("object \"" + std::string(id) + "\" has no " + std::string(T::kTypeName));
    return *c;
  }

  // ---- what happened
  // Recorded trace events of `kind` (and of `object`, when given), in order.
  std::vector<Json> Trace(std::string_view kind, std::string_view object = {}) {
    std::vector<Json> out;
    for (const Json& e : world.trace().recorded())
      if (e.value("kind", "") == kind && (object.empty() || e.value("object", "") == object)) out.push_back(e);
    return out;
  }
  // Times of the recorded events of `kind` on `object` whose param or value is `match` (all of
  // them, when `match` is null), from `from` on, in order. Events without a param or value are
  // read as having none.
  std::vector<double> Times(std::string_view kind, std::string_view object, const Json& match = nullptr,
                            double from = 0) {
    std::vector<double> times;
    for (const Json& e : Trace(kind, object)) {
      const double t = e["t"].get<double>();
      if (t < from - 1e-6) continue;
      if (match.is_null() || e.value("param", Json()) == match || e.value("value", Json()) == match) times.push_back(t);
    }
    return times;
  }
  std::vector<double> Times(std::string_view kind, std::string_view object, const char* match, double from = 0) {
    return Times(kind, object, match ? Json(match) : Json(), from);
  }
  // The first of those times; -1 when there is none.
  double First(std::string_view kind, std::string_view object, const Json& match = nullptr, double from = 0) {
    const std::vector<double> times = Times(kind, object, match, from);
    return times.empty() ? -1.0 : times.front();
  }
  double First(std::string_view kind, std::string_view object, const char* match, double from = 0) {
    return First(kind, object, match ? Json(match) : Json(), from);
  }
  // The animator triggers fired on `object`, by parameter name, in order.
  std::vector<std::string> Triggers(std::string_view object) {
    std::vector<std::string> names;
    for (const Json& e : Trace("trigger", object)) names.push_back(e.value("param", ""));
    return names;
  }
  const std::vector<std::string>& Errors() { return world.log().lines(); }

  engine::Registry registry;
  engine::World world;
  std::unique_ptr<engine::SettingsStore> settings = engine::SettingsStore::OpenInMemory();
  std::unique_ptr<engine::AnalyticsClient> analytics;
  engine::SceneLoader loader{registry, AssetsRoot()};
  float frameTime = kFrameTime;

 private:
  fs::path scratch_ = fs::temp_directory_path() / ("haunt_game_test_" + std::to_string(::getpid()) + "_" +
                                                   std::to_string(reinterpret_cast<uintptr_t>(this)));
  int scenes_ = 0;
};

}  // namespace game::testing
