/*
 * Writes small JSON files of timed input, reads them with ReadScriptedInput and plays them into a
 * world with ScheduleScriptedInput. Mistakes are caught at two moments: what the text and the
 * registered types can tell is refused on reading, while a missing object, or a method unknown on
 * a target given without a type, is refused in the frame where the event fires. Both throw a
 * SceneError naming the file, the event's place in it and the field or kind of event. Component
 * types must be registered before a file that names them is read.
 */
#include "engine/input/scripted_input_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/world.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/register_input.hpp"
#include "engine/scene/registry.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Stands in for a scene component and notes each call as text, so a test can check which method
// ran, with what argument and in which order.
class Door final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Test.Door";
  // The four methods differ in what they take: nothing, a number, a string or a reference. The
  // reader's checks on "arg" are tested against these signatures.
  static void Bind(Registry& r) {
    r.Type<Door>()
        .Method("Open", &Door::Open)
        .Method("SetSpeed", &Door::SetSpeed)
        .Method("Say", &Door::Say)
        .Method("Follow", &Door::Follow);
  }
  void Open() { calls.push_back("Open"); }
  void SetSpeed(float speed) { calls.push_back("SetSpeed " + NumberText(speed)); }
  void Say(std::string words) { calls.push_back("Say " + words); }
  // A null leader is noted as "nobody", which shows that the call was made with null and not left
  // out.
  void Follow(Object* leader) { calls.push_back("Follow " + (leader ? leader->id() : std::string("nobody"))); }

  std::vector<std::string> calls;
};

class ScriptedInputFileTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.1f;

  ScriptedInputFileTest() {
    // Has to come before the first read, since a target such as "@door:Test.Door" is looked up in
    // this registry.
    Door::Bind(registry);
    world.log().SetEcho(false);
    // Without recording there would be no click entries for the frame check further down.
    world.trace().Record(true);
    input = &InstallInput(world);
    fs::create_directories(dir);
  }
  ~ScriptedInputFileTest() override { fs::remove_all(dir); }

  // Puts the given text in as the value of "events" unchecked, so a case may pass something other
  // than an array. The counter gives each call its own file name.
  fs::path Write(const std::string& events) {
    fs::path file = dir / ("walk" + std::to_string(++files) + ".json");
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the path is handed out.
    std::ofstream(file) << R"({"events": )" + events + "}";
    return file;
  }
  // The message a file's refusal gives, without the file's name in front.
  std::string Refusal(const std::string& events) {
    const fs::path file = Write(events);
    try {
      ReadScriptedInput(file, registry);
    } catch (const SceneError& e) {
      // A message that does not start with the file's path comes back with a mark in front, so it
      // cannot match an expected text by accident.
      const std::string prefix = file.string() + ": ";
      std::string message = e.what();
      return message.starts_with(prefix) ? message.substr(prefix.size()) : "(file not named) " + message;
    }
    // Equals none of the expected messages, so a bad file that is read without complaint fails its
    // case.
    return "(accepted)";
  }
  // The component is added while the object is dormant and the object is awakened afterwards, so
  // Door is already there when it wakes.
  Door& AddDoor(const std::string& id) {
    Object& o = world.CreateDormantObject(id, id);
    Door& door = o.AddComponent<Door>();
    world.Awaken({&o});
    return door;
  }
  // The offset is in seconds and is added to the time of each event. Clicks are only noted by
  // object id, and the callback uses this fixture, so frames must run while it is alive.
  void Schedule(const std::string& events, double offset = 0) {
    ScheduleScriptedInput(
        ReadScriptedInput(Write(events), registry), world, registry, [this](Object& o) { clicked.push_back(o.id()); },
        offset);
  }

  Registry registry;
  World world;
  InputSystem* input = nullptr;
  std::vector<std::string> clicked;
  // The process id keeps test processes that run side by side out of each other's files. Member
  // initialisers run before the constructor's body, so the path is ready when the directory is
  // made.
  fs::path dir = fs::temp_directory_path() / ("haunt_scripted_input_" + std::to_string(::getpid()));
  int files = 0;
};

TEST_F(ScriptedInputFileTest, BadEventsAreRefusedNamingTheEventAndTheField) {
  struct Case {
    const char* events;
    const char* message;
  };
  // Each case expects the first thing wrong, with events and array items counted from 0: in the
  // second case event 0 is good, so the message names events[1] and pos[1]. A target with a type
  // lets the reader check method and argument. A bare "@door" does not, though SetActive still has
  // its argument checked, and an array is refused for any method.
  const Case cases[] = {
      {R"({"t": 0})", R"(expected {"events": [...]})"},
      {R"([{"t": 0, "axis": {"Horizontal": 1}}, {"t": 1, "touch": {"phase": "began", "pos": [540, "x"]}}])",
       R"(events[1]: touch.pos[1]: expected a number, got "x")"},
      // times: only what a run can reach
      {R"([{"touch": {"phase": "began", "pos": [0, 0]}}])", R"(events[0]: missing "t" (seconds))"},
      {R"([{"t": "soon", "click": "@door"}])", R"(events[0]: t: expected seconds, got "soon")"},
      {R"([{"t": -1, "click": "@door"}])", R"(events[0]: t: expected seconds from 0 to 1e+07, got -1)"},
      {R"([{"t": 1e300, "click": "@door"}])", R"(events[0]: t: expected seconds from 0 to 1e+07, got 1e+300)"},
      // the event's kind
      {R"([5])", R"(events[0]: expected {"t": seconds, ...}, got 5)"},
      {R"([{"t": 1}])", R"(events[0]: expected one of touch, axis, click or call beside "t")"},
      {R"([{"t": 1, "jump": true}])", R"(events[0]: unknown event "jump" (expected touch, axis, click or call))"},
      {R"([{"t": 1, "click": "@a", "axis": {"Vertical": 1}}])",
       R"(events[0]: expected one of touch, axis, click or call, got "click" and "axis")"},
      // touches
      {R"([{"t": 1, "touch": [0, "began"]}])",
       R"(events[0]: touch: expected {"finger": N, "phase": "began", "pos": [x, y]}, got an array)"},
      {R"([{"t": 1, "touch": {"finger": "a", "phase": "began", "pos": [0, 0]}}])",
       R"(events[0]: touch.finger: expected a whole number, got "a")"},
      {R"([{"t": 1, "touch": {"finger": 0.5, "phase": "began", "pos": [0, 0]}}])",
       R"(events[0]: touch.finger: expected a whole number, got 0.5)"},
      {R"([{"t": 1, "touch": {"finger": 1e20, "phase": "began", "pos": [0, 0]}}])",
       R"(events[0]: touch.finger: expected a whole number, got 1e+20)"},
      {R"([{"t": 1, "touch": {"fingr": 0, "phase": "began", "pos": [0, 0]}}])",
       R"(events[0]: touch: unknown field "fingr")"},
      {R"([{"t": 1, "touch": {"pos": [0, 0]}}])", R"(events[0]: touch: missing "phase")"},
      {R"([{"t": 1, "touch": {"phase": "tap", "pos": [0, 0]}}])",
       R"(events[0]: touch.phase: expected "began", "moved", "stationary", "ended" or "canceled", got "tap")"},
      {R"([{"t": 1, "touch": {"phase": "began"}}])", R"(events[0]: touch: missing "pos")"},
      {R"([{"t": 1, "touch": {"phase": "began", "pos": [1]}}])",
       R"(events[0]: touch.pos: expected [x, y], got an array)"},
      {R"([{"t": 1, "touch": {"phase": "began", "pos": [null, 0]}}])",
       R"(events[0]: touch.pos[0]: expected a number, got null)"},
      {R"([{"t": 1, "touch": {"phase": "began", "pos": [0, 1e300]}}])",
       R"(events[0]: touch.pos[1]: expected a number in range, got 1e+300)"},
      // axes
      {R"([{"t": 1, "axis": {}}])", R"(events[0]: axis: expected {"Horizontal": x, "Vertical": y}, got an object)"},
      {R"([{"t": 1, "axis": {"Jump": 1}}])",
       R"(events[0]: axis: unknown axis "Jump" (expected "Horizontal" or "Vertical"))"},
      {R"([{"t": 1, "axis": {"Vertical": "up"}}])", R"(events[0]: axis.Vertical: expected a number, got "up")"},
      // clicks
      {R"([{"t": 1, "click": "door"}])", R"(events[0]: click: expected "@id" of an object, got "door")"},
      {R"([{"t": 1, "click": "@door:Test.Door"}])",
       R"(events[0]: click: expected "@id" of an object, got "@door:Test.Door")"},
      // calls: what the target's type tells
      {R"([{"t": 1, "call": {"target": "door", "method": "Open"}}])",
       R"(events[0]: call.target: expected a reference "@id" or "@id:Type", got "door")"},
      {R"([{"t": 1, "call": {"target": "@door"}}])", R"(events[0]: call: missing "method")"},
      {R"([{"t": 1, "call": {"target": "@door", "method": "Open", "when": 2}}])",
       R"(events[0]: call: unknown field "when")"},
      {R"([{"t": 1, "call": {"target": "@door:Test.Dor", "method": "Open"}}])",
       R"(events[0]: call.target: unknown component type "Test.Dor")"},
      {R"([{"t": 1, "call": {"target": "@door:Test.Door", "method": "Slam"}}])",
       R"(events[0]: call.method: unknown method "Slam" on Test.Door)"},
      {R"([{"t": 1, "call": {"target": "@door:Test.Door", "method": "Open", "arg": 1}}])",
       R"(events[0]: call.arg: "Open" takes no argument)"},
      {R"([{"t": 1, "call": {"target": "@door:Test.Door", "method": "SetSpeed"}}])",
       R"(events[0]: call: missing "arg" ("SetSpeed" takes a number))"},
      {R"([{"t": 1, "call": {"target": "@door:Test.Door", "method": "SetSpeed", "arg": "fast"}}])",
       R"(events[0]: call.arg: expected a number, got "fast")"},
      {R"([{"t": 1, "call": {"target": "@door:Test.Door", "method": "Follow", "arg": "leader"}}])",
       R"(events[0]: call.arg: expected a reference "@id" or null, got "leader")"},
      {R"([{"t": 1, "call": {"target": "@door", "method": "SetActive", "arg": 1}}])",
       R"(events[0]: call.arg: expected true or false, got 1)"},
      {R"([{"t": 1, "call": {"target": "@door", "method": "Open", "arg": [1]}}])",
       R"(events[0]: call.arg: expected a number, true or false, a string or a reference, got an array)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.events), c.message) << c.events;
}

TEST_F(ScriptedInputFileTest, GoodFileIsReadIntoTypedEventsInTimeOrder) {
  const ScriptedInputFile read = ReadScriptedInput(Write(R"([
      {"t": 2, "call": {"target": "@door:Test.Door", "method": "SetSpeed", "arg": 1.5}},
      {"t": 0.5, "touch": {"finger": 2, "phase": "moved", "pos": [540, 700.5]}},
      {"t": 2, "click": "@hud/next"},
      {"t": 0.5, "axis": {"Horizontal": 1, "Vertical": -0.25}},
      {"t": 9e6, "call": {"target": "@door", "method": "Anything"}}])"),
                                                   registry);
  ASSERT_EQ(read.events.size(), 5u);
  // Each event remembers its place in the file after sorting. The times 2, 0.5, 2, 0.5 and 9e6 put
  // events 1 and 3 first, then 0 and 2, then 4.
  std::vector<size_t> order;
  for (const ScriptedEvent& e : read.events) order.push_back(e.index);
  EXPECT_EQ(order, (std::vector<size_t>{1, 3, 0, 2, 4})) << "by time, ties in file order";

  // Asking for the wrong kind of event throws, so each std::get here also checks the kind.
  const auto& touch = std::get<ScriptedTouch>(read.events[0].what);
  EXPECT_EQ(touch.finger, 2);
  EXPECT_EQ(touch.phase, TouchPhase::Moved);
  EXPECT_EQ(touch.position, Vec2(540, 700.5f));
  const auto& axes = std::get<std::vector<ScriptedAxis>>(read.events[1].what);
  ASSERT_EQ(axes.size(), 2u);
  EXPECT_EQ(axes[1].name, "Vertical");
  EXPECT_EQ(axes[1].value, -0.25f);
  const auto& call = std::get<ScriptedCall>(read.events[2].what);
  // A call keeps its target as written, with "@" and type, whereas the click below holds the bare
  // id.
  EXPECT_EQ(call.target, "@door:Test.Door");
  EXPECT_EQ(std::get<double>(call.arg), 1.5);
  EXPECT_EQ(std::get<ScriptedClick>(read.events[3].what).id, "hud/next");
  // Just under the limit of 1e7 seconds, so the time is accepted too.
  EXPECT_EQ(read.events[4].t, 9e6) << "a bare target may have any method; the scene decides when it fires";
}

TEST_F(ScriptedInputFileTest, ScheduledEventsReachInputClicksAndMethodsInTheirFrame) {
  Door& door = AddDoor("door");
  // Needed only so that "@leader" finds an object when the Follow call fires.
  AddDoor("leader");
  // Moved by an offset of 0.1 s: each lands one frame later than its t.
  Schedule(R"([
      {"t": 0.1, "touch": {"finger": 3, "phase": "began", "pos": [10, 20]}},
      {"t": 0.1, "axis": {"Vertical": -0.5}},
      {"t": 0.2, "click": "@door"},
      {"t": 0.2, "call": {"target": "@door:Test.Door", "method": "SetSpeed", "arg": 2}},
      {"t": 0.3, "call": {"target": "@door", "method": "Say", "arg": "hi"}},
      {"t": 0.3, "call": {"target": "@door", "method": "Follow", "arg": "@leader"}},
      {"t": 0.3, "call": {"target": "@door", "method": "Follow", "arg": null}},
      {"t": 0.4, "call": {"target": "@door", "method": "SetActive", "arg": false}}])",
           0.1);

  world.Frame(kDt);
  // With the offset the earliest events are due at 0.2, so the first frame must show nothing.
  EXPECT_EQ(input->touchCount(), 0);
  world.Frame(kDt);
  ASSERT_EQ(input->touchCount(), 1);
  EXPECT_EQ(input->touches()[0].fingerId, 3);
  EXPECT_EQ(input->touches()[0].position, Vec2(10, 20));
  EXPECT_EQ(input->GetAxis("Vertical"), -0.5f);
  // The click is due at 0.2 + 0.1 = 0.3, which is the third frame.
  EXPECT_TRUE(clicked.empty());
  world.Frame(kDt);
  EXPECT_EQ(clicked, (std::vector<std::string>{"door"}));
  EXPECT_EQ(door.calls, (std::vector<std::string>{"SetSpeed 2"}));
  world.Frame(kDt);
  // Three events share one time and run in file order. The null argument reaches Follow as a null
  // pointer.
  EXPECT_EQ(door.calls, (std::vector<std::string>{"SetSpeed 2", "Say hi", "Follow leader", "Follow nobody"}));
  world.Frame(kDt);
  // SetActive belongs to the object and not to Door, which is why a target without a type can take
  // it.
  EXPECT_FALSE(door.object().activeSelf());

  std::vector<int> clickFrames;
  for (const Json& e : world.trace().recorded())
    if (e["kind"] == "click") clickFrames.push_back(e["frame"].get<int>());
  // Frames are numbered from 1 in the trace, so the click due at 0.3 carries a 3.
  EXPECT_EQ(clickFrames, (std::vector<int>{3}));
  EXPECT_TRUE(world.log().lines().empty());
}

TEST_F(ScriptedInputFileTest, TargetsMissingWhenTheyFireAreRefusedNamingTheFileAndEvent) {
  AddDoor("door");
  // The scene's name is part of the messages expected below.
  world.SetActiveScene(1, "Menu");
  struct Case {
    const char* events;
    const char* message;
  };
  // The first case puts a good axis event ahead of the click, to show that the number is the
  // event's place in the file.
  const Case cases[] = {
      {R"([{"t": 0, "axis": {"Vertical": 1}}, {"t": 0, "click": "@gone"}])",
       R"(events[1]: click: no object with id "gone" (in scene "Menu"))"},
      {R"([{"t": 0, "call": {"target": "@gone:Test.Door", "method": "Open"}}])",
       R"(events[0]: call: no object with id "gone" (in scene "Menu"))"},
      {R"([{"t": 0, "call": {"target": "@door", "method": "Slam"}}])",
       R"(events[0]: call: unknown method "Slam" on object "door" (in scene "Menu"))"},
  };
  for (const Case& c : cases) {
    // Starts each case with an empty script, so nothing left from the case before can fire in its
    // frame.
    input->script() = ScriptedInput{};
    const fs::path file = Write(c.events);
    // Must not throw: scheduling a missing target is allowed, and the refusal is expected out of
    // the frame below.
    ScheduleScriptedInput(ReadScriptedInput(file, registry), world, registry, [](Object&) {});
    try {
      world.Frame(kDt);
      ADD_FAILURE() << "no refusal for " << c.events;
    } catch (const SceneError& e) {
      // The scheduler is not given the path, so the file's name has to travel with what the reader
      // returned.
      EXPECT_EQ(e.what(), file.string() + ": " + c.message);
    }
  }
}

}  // namespace
}  // namespace engine
