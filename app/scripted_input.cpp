/*
 * Turns a JSON list of timed input events into entries of the input service's script, in two
 * steps. Reading checks the shape of each event and sorts the list by time; scheduling relies on
 * that shape, so it should be given events that came through the reader. Touches and axis values
 * are handed over as data, while clicks and calls become closures that look up their objects only
 * when they run. An event may therefore name an object of a scene that is not loaded yet.
 */
#include "app/scripted_input.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_loader.hpp"

namespace app {

namespace {

using Json = nlohmann::ordered_json;

// Resolves "@id" among the objects of the scene running at the time of the event.
class WorldResolver final : public engine::RefResolver {
 public:
  WorldResolver(const engine::Registry& r, const engine::World& w) : RefResolver(r), world_(w) {}
  engine::Object* FindObject(std::string_view id) const override { return world_.FindById(id); }

 private:
  const engine::World& world_;
};

}  // namespace

std::vector<ScriptedEvent> ReadScriptedInput(const std::filesystem::path& file) {
  std::string name = file.string();
  Json j = engine::ReadJsonFile(file, name);
  if (!j.is_object() || !j.contains("events") || !j["events"].is_array())
    throw engine::SceneError(name + ": expected {\"events\": [...]}");
  std::vector<ScriptedEvent> events;
  for (size_t i = 0; i < j["events"].size(); ++i) {
    const Json& e = j["events"][i];
    std::string where = name + ": events[" + std::to_string(i) + "]: ";
    if (!e.is_object() || !e.contains("t") || !e["t"].is_number() || e["t"].get<double>() < 0)
      throw engine::SceneError(where + "expected {\"t\": seconds, ...}");
    // With "t" taken out, the body must hold a single key, which names the kind: {"t": 1.5,
    // "click": "@play"} leaves {"click": "@play"}. Scheduling reads that key back through begin().
    Json body = e;
    body.erase("t");
    if (body.size() != 1) throw engine::SceneError(where + "expected exactly one of touch, axis, click, call");
    const std::string kind = body.begin().key();
    const Json& v = body.begin().value();
    if (kind == "touch") {
      if (!v.is_object() || !v.contains("phase") || !v["phase"].is_string() || !v.contains("pos") || !v["pos"].is_array() ||
          v["pos"].size() != 2)
        throw engine::SceneError(where + "touch: expected {\"finger\": N, \"phase\": \"began\", \"pos\": [x, y]}");
      // Unknown names must stop here, because scheduling dereferences the result of
      // ParseTouchPhase without testing it.
      static const char* kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};
      if (std::none_of(std::begin(kPhases), std::end(kPhases), [&](const char* p) { return v["phase"] == p; }))
        throw engine::SceneError(where + "touch: unknown phase " + v["phase"].dump());
    } else if (kind == "axis") {
      if (!v.is_object()) throw engine::SceneError(where + "axis: expected {\"Horizontal\": x, \"Vertical\": y}");
      for (auto& [axis, value] : v.items())
        if (!value.is_number()) throw engine::SceneError(where + "axis: " + axis + ": expected a number");
    } else if (kind == "click") {
      if (!v.is_string() || !v.get<std::string>().starts_with("@"))
        throw engine::SceneError(where + "click: expected \"@id\" of a button");
    } else if (kind == "call") {
      if (!v.is_object()) throw engine::SceneError(where + "call: expected {\"target\", \"method\", \"arg\"}");
    } else {
      throw engine::SceneError(where + "unknown event \"" + kind + "\" (expected touch, axis, click or call)");
    }
    events.push_back({e["t"].get<double>(), body});
  }
  // Stable, so events with equal times keep their file order: a touch that begins and ends at t=2
  // still begins first.
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
  return events;
}

void ScheduleScriptedInput(const std::vector<ScriptedEvent>& events, engine::World& world,
                           const engine::Registry& registry, double offset) {
  engine::InputSystem* input = world.FindSystem<engine::InputSystem>();
  if (!input) throw std::logic_error("scripted input needs the input service");
  engine::ScriptedInput& script = input->script();
  for (const ScriptedEvent& e : events) {
    const std::string kind = e.body.begin().key();
    const Json& v = e.body.begin().value();
    // An event at t=3 with an offset of 10 is due at 13, while its error messages still quote 3.
    const double at = e.t + offset;
    if (kind == "touch") {
      engine::Vec2 pos(v["pos"][0].get<float>(), v["pos"][1].get<float>());
      // A touch that leaves out "finger" belongs to finger 0.
      script.AddTouch(at, v.value("finger", 0), *engine::ParseTouchPhase(v["phase"].get<std::string>()), pos);
    } else if (kind == "axis") {
      for (auto& [axis, value] : v.items()) script.AddAxis(at, axis, value.get<float>());
    } else if (kind == "click") {
      std::string id = v.get<std::string>().substr(1);
      // The id and time are captured by value, since the event list may be gone when the action
      // runs. The world is captured by reference and must outlive the scheduled action.
      script.AddAction(at, [&world, id, t = e.t] {
        engine::Object* target = world.FindById(id);
        if (!target) throw engine::SceneError("scripted click at t=" + std::to_string(t) + ": no object with id \"" + id + "\"");
        if (world.trace().enabled()) world.trace().Emit("click", id);
        world.FindSystem<engine::UiSystem>()->Click(*target);
      });
    } else {
      // The call's JSON is copied into the closure, and the hook is bound and invoked in one go,
      // so its "@id" references resolve against the objects present at that moment. The try block
      // covers both binding and invoking, so a FieldError from either gets the script time added.
      script.AddAction(at, [&world, &registry, call = v, t = e.t] {
        WorldResolver resolver(registry, world);
        try {
          engine::BindHookEntry(call, resolver)();
        } catch (const engine::FieldError& err) {
          throw engine::SceneError("scripted call at t=" + std::to_string(t) + ": " + err.what());
        }
      });
    }
  }
}

}  // namespace app
