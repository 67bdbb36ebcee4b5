/*
 * Turns a JSON script into checked ScriptedEvent values, then queues them on the world's
 * ScriptedInput. ReadScriptedInput gives each array entry to ReadEvent, which picks the reader for
 * its kind; these throw FieldError, and the file name and event index are put in front on the way
 * out. Scheduling is a separate step: touches and axes are queued as data, while clicks and calls
 * become functions that look up their target when they run. Reading therefore needs only a
 * Registry, scheduling a live World.
 */
#include "engine/input/scripted_input_file.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "engine/core/quote.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_system.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_loader.hpp"

namespace engine {

namespace {

constexpr const char* kEventKinds = "touch, axis, click or call";

[[noreturn]] void Fail(const std::string& field, const std::string& what) { throw FieldError(field + ": " + what); }

// A value as messages show it; strings cut and escaped as names are.
std::string Got(const Json& v) { return v.is_string() ? Quote(v.get_ref<const std::string&>()) : Describe(v); }

std::string EventPlace(const std::string& file, size_t index) {
  return file + ": events[" + std::to_string(index) + "]: ";
}

// Refusing unknown keys turns a misspelt optional one, such as "fingr", into an error instead of a
// silent default.
void RefuseUnknownFields(const Json& v, const std::string& field, std::initializer_list<std::string_view> known) {
  for (auto& [key, value] : v.items())
    if (std::find(known.begin(), known.end(), key) == known.end()) Fail(field, "unknown field " + Quote(key));
}

double ReadTime(const Json& event) {
  if (!event.contains("t")) throw FieldError("missing \"t\" (seconds)");
  const Json& t = event["t"];
  if (!t.is_number()) Fail("t", "expected seconds, got " + Got(t));
  const double seconds = t.get<double>();
  // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
  if (!(seconds >= 0 && seconds <= kMaxScriptedTime))
    Fail("t", "expected seconds from 0 to " + NumberText(kMaxScriptedTime) + ", got " + NumberText(seconds));
  return seconds;
}

float ReadFloat(const Json& v, const std::string& field) {
  if (!v.is_number()) Fail(field, "expected a number, got " + Got(v));
  const double value = v.get<double>();
  // Tested as a double before the cast: 1e39 is a valid double but beyond float, and converting it
  // would be undefined.
  if (!(std::abs(value) <= std::numeric_limits<float>::max()))
    Fail(field, "expected a number in range, got " + NumberText(value));
  return static_cast<float>(value);
}

int ReadFinger(const Json& v) {
  // Compares values, not JSON number types, so 2.0 is accepted as finger 2 while 2.5 is refused.
  const bool whole = v.is_number() && std::trunc(v.get<double>()) == v.get<double>();
  // The range is checked before the cast below, since converting a double outside int's range is
  // undefined. A value that is no number stops at !whole, before get<double> is tried on it.
  if (!whole || v.get<double>() < std::numeric_limits<int>::min() || v.get<double>() > std::numeric_limits<int>::max())
    Fail("touch.finger", "expected a whole number, got " + Got(v));
  return static_cast<int>(v.get<double>());
}

ScriptedTouch ReadTouch(const Json& v) {
  if (!v.is_object()) Fail("touch", "expected {\"finger\": N, \"phase\": \"began\", \"pos\": [x, y]}, got " + Got(v));
  RefuseUnknownFields(v, "touch", {"finger", "phase", "pos"});
  ScriptedTouch touch;
  // The finger may be left out and is then 0, the default in ScriptedTouch; phase and pos are
  // required.
  if (v.contains("finger")) touch.finger = ReadFinger(v["finger"]);

  if (!v.contains("phase")) Fail("touch", "missing \"phase\"");
  const Json& phase = v["phase"];
  std::optional<TouchPhase> parsed;
  // parsed stays empty both for a value that is no string and for an unknown name, so one message
  // below covers the two cases.
  if (phase.is_string()) parsed = ParseTouchPhase(phase.get_ref<const std::string&>());
  if (!parsed)
    Fail("touch.phase", "expected \"began\", \"moved\", \"stationary\", \"ended\" or \"canceled\", got " + Got(phase));
  touch.phase = *parsed;

  if (!v.contains("pos")) Fail("touch", "missing \"pos\"");
  const Json& pos = v["pos"];
  if (!pos.is_array() || pos.size() != 2) Fail("touch.pos", "expected [x, y], got " + Got(pos));
  touch.position = {ReadFloat(pos[0], "touch.pos[0]"), ReadFloat(pos[1], "touch.pos[1]")};
  return touch;
}

std::vector<ScriptedAxis> ReadAxes(const Json& v) {
  // An empty object is refused as well, because the event would do nothing.
  if (!v.is_object() || v.empty()) Fail("axis", "expected {\"Horizontal\": x, \"Vertical\": y}, got " + Got(v));
  std::vector<ScriptedAxis> axes;
  for (auto& [name, value] : v.items()) {
    const auto& known = InputSystem::kAxisNames;
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      // The expected names are listed from kAxisNames itself, so the message follows that table
      // when it changes.
      std::string expected;
      for (std::string_view axis : known) expected += (expected.empty() ? "" : " or ") + Quote(axis);
      Fail("axis", "unknown axis " + Quote(name) + " (expected " + expected + ")");
    }
    axes.push_back({name, ReadFloat(value, "axis." + name)});
  }
  return axes;
}

ScriptedClick ReadClick(const Json& v) {
  // A click presses an object, so a component type after the id means nothing.
  const bool objectRef = v.is_string() && v.get_ref<const std::string&>().size() > 1 &&
                         v.get_ref<const std::string&>()[0] == '@' &&
                         v.get_ref<const std::string&>().find(':') == std::string::npos;
  if (!objectRef) Fail("click", "expected \"@id\" of an object, got " + Got(v));
  // The id is kept without its "@", the form FindObject and FindById are given: "@nextButton" is
  // stored as "nextButton". ScriptedCall keeps the "@" in its target, as a hook entry has it.
  return {v.get_ref<const std::string&>().substr(1)};
}

// ParseRef reports a bad reference by throwing, so the exception is turned into a yes or no here,
// and callers can word their own message.
bool IsReference(const Json& v) {
  try {
    ParseRef(v);
    return true;
  } catch (const FieldError&) {
    return false;
  }
}

RefSpec ReadTarget(const Json& v) {
  // IsReference goes first so that a malformed value gets this message, not the one ParseRef
  // throws. A reference with an empty id is refused too, since a call needs an object to land on.
  if (!IsReference(v) || ParseRef(v).id.empty())
    Fail("call.target", "expected a reference \"@id\" or \"@id:Type\", got " + Got(v));
  return ParseRef(v);
}

// What a method of `kind` takes, as messages say it.
std::string_view ArgWanted(ArgKind kind) {
  switch (kind) {
    case ArgKind::Number:
      return "a number";
    case ArgKind::Bool:
      return "true or false";
    case ArgKind::String:
      return "a string";
    case ArgKind::Object:
    case ArgKind::Component:
      return "a reference \"@id\" or null";
    case ArgKind::None:
      break;
  }
  return "no argument";
}

bool ArgFits(ArgKind kind, const Json& arg) {
  switch (kind) {
    case ArgKind::Number:
      return arg.is_number();
    case ArgKind::Bool:
      return arg.is_boolean();
    case ArgKind::String:
      return arg.is_string();
    case ArgKind::Object:
    case ArgKind::Component:
      // Null is tested apart from IsReference because it is a legal argument here: it passes no
      // object.
      return arg.is_null() || IsReference(arg);
    case ArgKind::None:
      break;
  }
  return false;
}

// Checks the method and its argument where the target's type tells them; a bare "@id" may
// reach any component of its object, which only the loaded scene knows.
void CheckMethod(const Json& call, const RefSpec& target, const std::string& method, const Registry& registry) {
  // Used as it stands only for a bare "@id" with SetActive, so {"target": "@door", "method":
  // "SetActive", "arg": 1} fails for want of true or false. A typed target replaces it with the
  // kind its method declares.
  ArgKind kind = ArgKind::Bool;  // the object's own SetActive
  if (!target.type.empty()) {
    const TypeInfo* type = registry.Find(target.type);
    if (!type) Fail("call.target", "unknown component type " + Quote(target.type));
    const MethodInfo* info = type->FindMethod(method);
    if (!info) Fail("call.method", "unknown method " + Quote(method) + " on " + target.type);
    kind = info->arg;
  } else if (method != "SetActive") {
    // Left unchecked here; a wrong name or argument shows up when CallAction binds the entry.
    return;
  }
  // Tests for the key, not its value: "arg": null counts as given and suits a method that takes a
  // reference.
  const bool given = call.contains("arg");
  if (kind == ArgKind::None) {
    if (given) Fail("call.arg", Quote(method) + " takes no argument");
    return;
  }
  const std::string wanted(ArgWanted(kind));
  if (!given) Fail("call", "missing \"arg\" (" + Quote(method) + " takes " + wanted + ")");
  if (!ArgFits(kind, call["arg"])) Fail("call.arg", "expected " + wanted + ", got " + Got(call["arg"]));
}

ScriptedCall ReadCall(const Json& v, const Registry& registry) {
  if (!v.is_object())
    Fail("call", "expected {\"target\": \"@id:Type\", \"method\": \"Name\", \"arg\": ...}, got " + Got(v));
  RefuseUnknownFields(v, "call", {"target", "method", "arg"});
  if (!v.contains("target")) Fail("call", "missing \"target\"");
  if (!v.contains("method")) Fail("call", "missing \"method\"");
  const RefSpec target = ReadTarget(v["target"]);
  const Json& method = v["method"];
  if (!method.is_string() || method.get_ref<const std::string&>().empty())
    Fail("call.method", "expected a method name, got " + Got(method));

  // arg starts out as monostate, which means that the file gave none; an explicit null is stored
  // as nullptr further down, so the two stay distinct.
  ScriptedCall call{v["target"].get<std::string>(), method.get<std::string>(), {}};
  if (v.contains("arg")) {
    const Json& arg = v["arg"];
    // Every number is stored as a double, so 3 and 3.0 become the same argument.
    if (arg.is_number())
      call.arg = arg.get<double>();
    else if (arg.is_boolean())
      call.arg = arg.get<bool>();
    else if (arg.is_string())
      call.arg = arg.get<std::string>();
    else if (arg.is_null())
      call.arg = nullptr;
    else
      Fail("call.arg", "expected a number, true or false, a string or a reference, got " + Got(arg));
  }
  // Gets the raw JSON as well as the parsed target, because it must tell a missing "arg" from a
  // null one.
  CheckMethod(v, target, call.method, registry);
  return call;
}

ScriptedEvent ReadEvent(const Json& e, const Registry& registry) {
  if (!e.is_object()) throw FieldError(std::string("expected {\"t\": seconds, ...}, got ") + Got(e));
  ScriptedEvent event;
  event.t = ReadTime(e);
  // Points into e rather than copying the value; it is used only within this function, while e is
  // alive.
  const Json* body = nullptr;
  std::string kind;
  for (auto& [key, value] : e.items()) {
    if (key == "t") continue;
    // A second key beside "t" is an error even if it is unknown, so {"t": 1, "click": "@a", "foo":
    // 2} is reported as two events in one.
    if (body)
      throw FieldError("expected one of " + std::string(kEventKinds) + ", got " + Quote(kind) + " and " + Quote(key));
    kind = key;
    body = &value;
  }
  if (!body) throw FieldError("expected one of " + std::string(kEventKinds) + " beside \"t\"");
  if (kind == "touch")
    event.what = ReadTouch(*body);
  else if (kind == "axis")
    event.what = ReadAxes(*body);
  else if (kind == "click")
    event.what = ReadClick(*body);
  else if (kind == "call")
    event.what = ReadCall(*body, registry);
  else
    throw FieldError("unknown event " + Quote(kind) + " (expected " + kEventKinds + ")");
  return event;
}

// Resolves "@id" among the objects of the scene running when the event fires.
class WorldResolver final : public RefResolver {
 public:
  WorldResolver(const Registry& r, const World& w) : RefResolver(r), world_(w) {}
  Object* FindObject(std::string_view id) const override { return world_.FindById(id); }

 private:
  const World& world_;
};

std::string InScene(const World& world) { return " (in scene " + Quote(world.sceneName()) + ")"; }

std::function<void()> ClickAction(World& world, const ScriptedClicker& click, std::string place, std::string id) {
  // The lambda holds world by reference and copies the rest, because it runs long after
  // ScheduleScriptedInput has returned. It is stored in that same world's InputSystem.
  return [&world, click, place = std::move(place), id = std::move(id)] {
    Object* target = world.FindById(id);
    if (!target) throw SceneError(place + "click: no object with id " + Quote(id) + InScene(world));
    // Emitted before the click, so the trace shows it ahead of whatever the click sets off.
    if (world.trace().enabled()) world.trace().Emit("click", id);
    click(*target);
  };
}

// registry is captured by reference and must outlive the last scheduled call; place and entry are
// owned by the action.
std::function<void()> CallAction(World& world, const Registry& registry, std::string place, const ScriptedCall& call) {
  // The hook entry is what the registry binds; built once, bound when the target exists.
  Json entry = {{"target", call.target}, {"method", call.method}};
  std::visit(
      [&entry](const auto& arg) {
        // With no argument the "arg" key is left out altogether, while nullptr is written as
        // "arg": null, so the entry says what the script said.
        if constexpr (!std::is_same_v<std::decay_t<decltype(arg)>, std::monostate>) entry["arg"] = arg;
      },
      call.arg);
  return [&world, &registry, place = std::move(place), entry = std::move(entry)] {
    // Declared outside the try so that the method runs after it: a FieldError thrown by the method
    // itself is then not reported as a failure to bind.
    EventHook::Callback bound;
    try {
      bound = BindHookEntry(entry, WorldResolver(registry, world));
    } catch (const FieldError& e) {
      throw SceneError(place + "call: " + e.what() + InScene(world));
    }
    bound();
  };
}

}  // namespace

ScriptedInputFile ReadScriptedInput(const std::filesystem::path& file, const Registry& registry) {
  ScriptedInputFile input{file.string(), {}};
  const Json j = ReadJsonFile(file, input.name);
  if (!j.is_object() || !j.contains("events") || !j["events"].is_array())
    throw SceneError(input.name + ": expected {\"events\": [...]}");
  const Json& events = j["events"];
  input.events.reserve(events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    // The first bad event ends the read, so the caller gets a whole file or an exception.
    try {
      input.events.push_back(ReadEvent(events[i], registry));
    } catch (const FieldError& e) {
      throw SceneError(EventPlace(input.name, i) + e.what());
    }
    // Set before the sort, so messages keep naming the place in the file.
    input.events.back().index = i;
  }
  // Stable, to keep file order for equal times: t values 2, 1, 1 at indexes 0, 1, 2 come out as
  // indexes 1, 2, 0.
  std::stable_sort(input.events.begin(), input.events.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
  return input;
}

void ScheduleScriptedInput(const ScriptedInputFile& input, World& world, const Registry& registry,
                           const ScriptedClicker& click, double offset) {
  InputSystem* system = world.FindSystem<InputSystem>();
  // A logic_error and not a SceneError: the fault lies in how the program set up the world, not in
  // the script.
  if (!system) throw std::logic_error("scripted input needs the input service");
  ScriptedInput& script = system->script();
  for (const ScriptedEvent& e : input.events) {
    // With an offset of 12, an event at t 0.5 is queued for 12.5.
    const double at = e.t + offset;
    if (const auto* touch = std::get_if<ScriptedTouch>(&e.what)) {
      script.AddTouch(at, touch->finger, touch->phase, touch->position);
    } else if (const auto* axes = std::get_if<std::vector<ScriptedAxis>>(&e.what)) {
      // Each axis becomes its own queue entry at the same time, so one file event may add several
      // to pendingCount.
      for (const ScriptedAxis& axis : *axes) script.AddAxis(at, axis.name, axis.value);
    } else if (const auto* target = std::get_if<ScriptedClick>(&e.what)) {
      // The place is built now, as text the action owns, since input may be gone when the action
      // fires.
      script.AddAction(at, ClickAction(world, click, EventPlace(input.name, e.index), target->id));
    } else {
      // Only ScriptedCall is left at this point, so std::get cannot throw.
      script.AddAction(at,
                       CallAction(world, registry, EventPlace(input.name, e.index), std::get<ScriptedCall>(e.what)));
    }
  }
}

}  // namespace engine
