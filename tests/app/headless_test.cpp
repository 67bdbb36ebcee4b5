/*
 * Drives the executable headless and judges it from outside, by exit code, stderr and the files it
 * writes. One test plays a small scene with scripted input and reads back the trace and the state
 * dump; the other two feed it bad options and bad files and compare the error text exactly. The
 * fixture holds the scratch folder where the runs keep their data and the tests write their broken
 * files, so it has to outlive the last run of a test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "run_haunt.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// GoogleTest builds a new fixture for each test, so `dir` is set up anew before each body, and
// TearDown removes it even when an ASSERT has left the body early.
class HeadlessTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir); }
  std::string Flags() const { return "--headless --data-dir " + (dir / "data").string(); }
  fs::path dir = FreshFolder("headless");
};

TEST_F(HeadlessTest, FixtureSceneRunsWithTraceAndStateDump) {
  std::string scene = SourceDir() + "/tests/fixtures/scenes/sandbox.json";
  std::string input = SourceDir() + "/tests/fixtures/input_open_door.json";
  RunResult r = RunHaunt(Flags() + " --scene " + scene + " --frames 60 --input " + input + " --trace " +
                         (dir / "t.jsonl").string() + " --dump-state " + (dir / "s.json").string());
  // Checked before any output is read: a run that failed may have written neither file, and its
  // stderr explains more than a parse error would.
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;

  std::vector<Json> trace = ReadJsonLines(dir / "t.jsonl");
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[0]["kind"], "scene");
  EXPECT_EQ(trace[0]["param"], "Sandbox");
  // The first "active" event in trace order, so a switch traced before the door's would fail the
  // checks below. The ASSERT after it keeps `end()` from being dereferenced.
  auto opened = std::find_if(trace.begin(), trace.end(), [](const Json& e) { return e["kind"] == "active"; });
  ASSERT_NE(opened, trace.end());
  EXPECT_EQ((*opened)["object"], "door");
  EXPECT_EQ((*opened)["value"], true);
  EXPECT_EQ((*opened)["frame"], 30) << "the call at t=0.5 lands in frame 30 at 60 fps";

  Json state = Json::parse(std::ifstream(dir / "s.json"));
  EXPECT_EQ(state["frame"], 60);
  EXPECT_EQ(state["scene"]["name"], "Sandbox");
  // The size is asserted first because the checks below pick objects by position: a change in the
  // fixture scene's object order has to be followed here.
  ASSERT_EQ(state["objects"].size(), 3u);
  EXPECT_EQ(state["objects"][1]["id"], "door");
  EXPECT_EQ(state["objects"][1]["activeInHierarchy"], true);
  // JSON numbers compare by value, so a dumped 5.0 equals the 5 written here.
  EXPECT_EQ(state["objects"][1]["position"], Json::array({0, 0, 5}));
  EXPECT_EQ(state["objects"][2]["rotation"], Json::array({0, 180, 0}));
  EXPECT_EQ(state["coins"], 0);
}

// `args` is a std::string because some cases join in a path known only at run time. `firstLine`
// leaves out the newline.
struct BadRun {
  const char* what;
  std::string args;
  int exitCode;
  std::string firstLine;
};

// Exit code 2 goes with a command line that can't be used, 3 with a file whose content is refused.
// The files are written first, since the case table builds their paths into both arguments and
// expected messages.
TEST_F(HeadlessTest, FailuresExitWithTheirCodeAndOneLine) {
  fs::path bad = dir / "bad.json";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // executable opens it.
  std::ofstream(bad) << R"({"objects": [{"id": "fan", "components": [{"type": "Nope.Fan"}]}]})";
  fs::path badInput = dir / "in.json";
  std::ofstream(badInput) << R"({"events": [{"t": 1, "jump": true}]})";
  fs::path farInput = dir / "far.json";
  std::ofstream(farInput) << R"({"events": [{"t": 1e300, "axis": {"Horizontal": 1}}]})";
  fs::path lateInput = dir / "late.json";
  // This event is inside the allowed 0 to 1e+07 s, unlike the one at 1e300, so the file itself is
  // accepted. With the 2 s added the run lasts 1e7 s, which at --dt 1e-9 makes 1e16 frames, over
  // the limit of about 4.5e15; hence exit 2, not 3.
  std::ofstream(lateInput) << R"({"events": [{"t": 9999998, "axis": {"Horizontal": 1}}]})";
  const BadRun cases[] = {
      {"unknown flag", "--bogus", 2, "haunt: unknown option \"--bogus\""},
      {"bad number", "--frames many", 2, "haunt: --frames: expected a whole number of frames >= 0, got \"many\""},
      {"too many frames", "--seconds 1e19 --dt 1", 2,
       "haunt: --seconds: 1e+19 s at --dt 1 is more frames than a run can count (4503599627370496)"},
      {"a shot at no time", "--screenshot a.png --at nan", 2,
       "haunt: --at: expected a number of seconds >= 0, got \"nan\""},
      {"an event too late to reach", "--input " + farInput.string(), 3,
       "haunt: " + farInput.string() + ": events[0]: t: expected seconds from 0 to 1e+07, got 1e+300"},
      {"a script too long for its frames", "--dt 1e-9 --input " + lateInput.string(), 2,
       "haunt: --input: its last event and 2 s more: 1e+07 s at --dt 1e-09 is more frames than a run can count "
       "(4503599627370496)"},
      {"both lengths", "--frames 1 --seconds 1", 2, "haunt: --frames and --seconds: give one, not both"},
      {"missing scene", "--scene nowhere", 2, "haunt: --scene: no scene named \"nowhere\""},
      {"bad scene file", "--scene " + bad.string(), 3,
       "haunt: " + bad.string() + ": object \"fan\": unknown component type \"Nope.Fan\""},
      {"bad input file", "--input " + badInput.string(), 3,
       "haunt: " + badInput.string() + ": events[0]: unknown event \"jump\" (expected touch, axis, click or call)"},
  };
  for (const BadRun& c : cases) {
    RunResult r = RunHaunt(Flags() + " " + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.stderrText;
    // With no newline in stderr, `find` gives npos and the whole text is compared.
    EXPECT_EQ(r.stderrText.substr(0, r.stderrText.find('\n')), c.firstLine) << c.what;
    // Usage errors add a hint line. Comparing the whole text here also proves that nothing else
    // was printed.
    if (c.exitCode == 2) {
      EXPECT_EQ(r.stderrText, c.firstLine + "\ntry \"haunt --help\"\n") << c.what;
    }
  }
}

// Bad scene files of the real game types: each refused whole, exit 3, one line naming the place.
TEST_F(HeadlessTest, BadSceneFilesExitThreeWithTheirOneLine) {
  // `message` is what follows the file's path on the error line. The last case is an ordinary
  // literal because it needs real line breaks: its stray bracket opens the third line, hence 3:1.
  struct Bad {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"objects": [{"id": "crate", "components": [{"type": "RigidBody", "mass": "heavy"}]}]})",
       R"(object "crate": RigidBody.mass: expected a number, got "heavy")"},
      {R"({"objects": [{"id": "guard", "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 0.8}]}]})",
       R"(object "guard": CapsuleCollider.height: must be at least twice the radius (2 × 0.5 = 1), got 0.8)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Gameplay.CaptureObject", "objectMarker": "@ghost"}]}]})",
       R"(object "a": Gameplay.CaptureObject.objectMarker: no object with id "ghost")"},
      {R"({"objects": [{"id": "meta", "components": [{"type": "Gameplay.PlayerMeta", "CoinsCounterOutline": null}]}]})",
       R"(object "meta": Gameplay.PlayerMeta.CoinsCounter: required field is missing)"},
      {R"({"objects": [{"id": "cam", "components": [{"type": "Cameras.SmoothFolow"}]}]})",
       R"(object "cam": unknown component type "Cameras.SmoothFolow")"},
      {R"({"objects": [{"id": "b", "components": [{"type": "Gameplay.SetAnimationTrigger", "ani": "@b", "defaultAnimationTrigger": "Jump"}]}]})",
       R"(object "b": Gameplay.SetAnimationTrigger.ani: object "b" has no Animator)"},
      {R"({"objects": [{"id": "button", "components": [{"type": "Button", "onClick": [{"target": "@button", "method": "Explode"}]}]}]})",
       R"(object "button": Button.onClick: [0]: unknown method "Explode" on object "button")"},
      {"{\"objects\": [\n  {\"id\": \"x\"\n]}",
       "3:1: invalid JSON: syntax error while parsing object - unexpected ']'; expected '}'"},
  };
  for (const Bad& c : cases) {
    fs::path file = dir / "bad.json";
    std::ofstream(file) << c.json;
    // One frame is enough, as the scene is refused on loading; a scene wrongly accepted would end
    // quickly and show up as a wrong exit code.
    RunResult r = RunHaunt(Flags() + " --frames 1 --scene " + file.string());
    EXPECT_EQ(r.exitCode, 3) << c.message;
    // A syntax error's position joins the path without a space, "bad.json:3:1: ...", while other
    // messages follow ": ". The leading '3' tells them apart, so a new syntax case must have a
    // position starting with 3, and no other message may.
    std::string expected = "haunt: " + file.string() + (c.message[0] == '3' ? ":" : ": ") + c.message + "\n";
    EXPECT_EQ(r.stderrText, expected);
  }
}

}  // namespace
}  // namespace apptest
