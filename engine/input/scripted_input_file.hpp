#pragma once
// Scripted input files (the --input file, walkthroughs): timed touches, axes, clicks on scene
// objects and calls of bound methods, read and checked whole, then scheduled with a world's
// input service.
//
//   {"events": [{"t": 0.5, "touch": {"finger": 0, "phase": "began", "pos": [540, 700]}},
//               {"t": 0.5, "axis": {"Horizontal": 1, "Vertical": 0}},
//               {"t": 3, "click": "@nextButton"},
//               {"t": 4, "call": {"target": "@level:Type", "method": "Name", "arg": 1}}]}
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/input/touch.hpp"

namespace engine {

class Object;
class Registry;
class World;

struct ScriptedTouch {
  int finger = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0.f};
};

struct ScriptedAxis {
  std::string name;  // one of InputSystem::kAxisNames
  float value = 0.f;
};

// A tap on a scene object, wherever it is on the screen.
struct ScriptedClick {
  std::string id;
};

// A bound method, named as an event hook entry names it.
struct ScriptedCall {
  std::string target;  // "@id" or "@id:Type"
  std::string method;
  // None, or the argument: null and strings ("@id") are references for a method that takes one.
  std::variant<std::monostate, std::nullptr_t, double, bool, std::string> arg;
};

struct ScriptedEvent {
  double t = 0;
  size_t index = 0;  // its place in the file, for messages
  std::variant<ScriptedTouch, std::vector<ScriptedAxis>, ScriptedClick, ScriptedCall> what;
};

struct ScriptedInputFile {
  std::string name;                   // the file as messages name it
  std::vector<ScriptedEvent> events;  // by time; ties in file order
};

// The latest event time a file may give (about 116 days): beyond any run, and far from where
// counting a run's frames up to it overflows.
inline constexpr double kMaxScriptedTime = 1e7;

// Reads and checks every event; throws SceneError naming the file, the event's index and the
// field. A call whose target names its type ("@id:Type") must name a method of that type, with
// the argument it takes. Whether a click's or a call's object exists is known only when it
// fires: walkthroughs cross scenes, and objects are also created while a scene runs.
ScriptedInputFile ReadScriptedInput(const std::filesystem::path& file, const Registry& registry);

// How a click reaches its object (the UI's press and click, which live above this layer).
using ScriptedClicker = std::function<void(Object&)>;

// Schedules every event with the world's input service, at its time moved by `offset` seconds
// (a walkthrough started when its level loaded): touches and axes as they are, clicks and
// calls as actions in the input phase of their frame. A click or call whose object or method
// is missing when it fires throws SceneError naming the file and the event's index.
void ScheduleScriptedInput(const ScriptedInputFile& input, World& world, const Registry& registry,
                           const ScriptedClicker& click, double offset = 0);

}  // namespace engine
