#pragma once
// Scripted input files: timed touches, axes, button clicks and method calls that drive a
// headless run (see DESIGN.md, "Scripted input").
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Registry;
class World;
}

namespace app {

struct ScriptedEvent {
  double t = 0;
  nlohmann::ordered_json body;  // {"touch": ...}, {"axis": ...}, {"click": "@id"} or {"call": {...}}
};

// Reads and checks the file; throws engine::SceneError naming the file, the event and what is wrong.
std::vector<ScriptedEvent> ReadScriptedInput(const std::filesystem::path& file);

// Schedules every event with the world's input service: touches and axes as they are, clicks
// and calls as actions run in the input phase of their frame. Event times are run times
// moved by `offset` seconds (a walkthrough started when its level was loaded); messages
// name the times as the file gives them.
void ScheduleScriptedInput(const std::vector<ScriptedEvent>& events, engine::World& world,
                           const engine::Registry& registry, double offset = 0);

}  // namespace app
