// Recording a player's play: the file the recorder writes is a walkthrough the scripted
// input reader takes back at every moment, and replaying it plays the same game.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/input_recorder.hpp"
#include "app/options.hpp"
#include "app/session.hpp"
#include "app/state_dump.hpp"
#include "engine/input/scripted_input_file.hpp"
#include "game/register_all.hpp"
#include "run_command.hpp"

namespace windowtest {
namespace {

using nlohmann::json;

const std::string kLevel = Fixture("record_level.json");

// The bonus button's centre on the game's 1080 x 1920 screen.
constexpr engine::Vec2 kBonusButton{540.f, 1536.f};

// The level and the seed are the same for every session made here, so a recording and its replay
// differ in their input and not in their setup. Callers pass separate data folders to keep the
// sessions apart.
app::Options HeadlessRun(const std::string& dataDir) {
  app::Options o;
  o.headless = true;
  o.scene = kLevel;
  o.dataDir = dataDir;
  o.seed = 7;
  return o;
}

// The state goes through a file and is parsed back, so the checks see what a dump on disk holds,
// with its numbers as written there.
json DumpOf(app::Session& session, const std::string& file) {
  app::WriteStateDump(session.world(), session.settings(), file);
  return ReadJson(file);
}

// Two dumps of the same game: the same frame, scene, coins and settings, every object as
// active and where it was, within a hair.
void ExpectSamePlay(const json& recorded, const json& replayed) {
  EXPECT_EQ(replayed["frame"], recorded["frame"]);
  EXPECT_EQ(replayed["scene"], recorded["scene"]);
  EXPECT_EQ(replayed["coins"], recorded["coins"]);
  EXPECT_EQ(replayed["settings"], recorded["settings"]);
  // Objects are paired by index, so the sizes must match before the loop. A failed ASSERT returns
  // from this helper only; the calling test goes on.
  ASSERT_EQ(replayed["objects"].size(), recorded["objects"].size());
  for (size_t i = 0; i < recorded["objects"].size(); ++i) {
    const json& a = recorded["objects"][i];
    const json& b = replayed["objects"][i];
    EXPECT_EQ(b["id"], a["id"]);
    EXPECT_EQ(b["activeInHierarchy"], a["activeInHierarchy"]) << a["id"];
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(b["position"][axis].get<double>(), a["position"][axis].get<double>(), 1e-3) << a["id"];
  }
}

// Returns a reference into `dump`, which must therefore outlive it. An unknown id gives a null
// value, and looking up a key in that const null throws, so a missing object still fails the test.
const json& ObjectIn(const json& dump, const std::string& id) {
  for (const json& o : dump["objects"])
    if (o["id"] == id) return o;
  static const json none;
  return none;
}

// A null `body` accepts any event of that kind. Otherwise the whole body must be equal, so an
// extra or missing field is no match, while 540 and 540.0 count as the same number.
bool HasEvent(const json& events, const std::string& kind, const json& body) {
  for (const json& e : events)
    if (e.contains(kind) && (body.is_null() || e[kind] == body)) return true;
  return false;
}

// A player's tap on a button, a drag and a key, fed to the game as the window feeds it.
class RecorderTest : public ::testing::Test {
 protected:
  // Input for a frame is set before RunFrame, so that same frame sees it, and `afterFrame` runs
  // once the frame is done. The tap lasts from frame 10 to 14, the drag from 30 to 100 and the key
  // from 120 to 150; the frames left up to 240 let the game play on.
  void Play(
      app::Session& session, const std::function<void()>& afterFrame = [] {}) {
    auto& input = *session.world().FindSystem<engine::InputSystem>();
    const auto dt = static_cast<float>(session.options().dt);
    for (int frame = 1; frame <= 240; ++frame) {
      if (frame == 10) input.FingerDown(0, kBonusButton);
      if (frame == 14) input.FingerUp(0, kBonusButton);
      if (frame == 30) input.FingerDown(0, {540.f, 700.f});
      // Ten steps of 40 take the finger from y 700 to 1100 at frame 40. It then rests there until
      // it is lifted at frame 100.
      if (frame > 30 && frame <= 40) input.FingerMove(0, {540.f, 700.f + 40.f * static_cast<float>(frame - 30)});
      if (frame == 100) input.FingerUp(0, {540.f, 1100.f});
      if (frame == 120) input.SetKeyAxis("Horizontal", 1.f);
      if (frame == 150) input.SetKeyAxis("Horizontal", 0.f);
      session.RunFrame(dt);
      afterFrame();
    }
  }

  // Used to read recorded files back; SetUp must fill it with the game's types before a test does
  // so.
  engine::Registry registry_;
  TempFolder dir_{"record"};
  void SetUp() override { game::RegisterAllTypes(registry_); }
};

TEST_F(RecorderTest, ARecordedPlayReplaysToTheSameGameAndItsFileIsWholeAfterEveryFrame) {
  const std::string file = dir_ / "play.json";
  json recorded;
  {
    // The block ends the recording session before its finished file is checked and replayed.
    app::Session session(HeadlessRun(dir_ / "rec"));
    // Installed before Start, so the recorder is in place before the first frame runs.
    app::InputRecorder::Install(session.world(), file, false);
    session.Start();
    size_t events = 0;
    Play(session, [&] {
      // Whole at every moment, growing as the game goes.
      const engine::ScriptedInputFile read = engine::ReadScriptedInput(file, registry_);
      // A failed ASSERT leaves just this lambda, so the play itself still runs to its end.
      ASSERT_GE(read.events.size(), events);
      events = read.events.size();
    });
    recorded = DumpOf(session, dir_ / "rec.json");
  }
  EXPECT_EQ(recorded["coins"], 125) << "the bonus button and the crown";
  EXPECT_TRUE(ObjectIn(recorded, "hud/winScreen")["activeInHierarchy"].get<bool>());

  const json events = ReadJson(file)["events"];
  // The tap on the button: a touch that the click replaces at its end, and the click by id.
  EXPECT_TRUE(HasEvent(events, "click", "@bonusButton"));
  EXPECT_TRUE(HasEvent(events, "touch", {{"finger", 0}, {"phase", "canceled"}, {"pos", {540, 1536}}}));
  // The drag's end is recorded as a plain touch: 700 + 10 * 40 = 1100, and no click takes its
  // place.
  EXPECT_TRUE(HasEvent(events, "touch", {{"finger", 0}, {"phase", "ended"}, {"pos", {540, 1100}}}));
  EXPECT_TRUE(HasEvent(events, "axis", {{"Horizontal", 1}}));

  app::Options replay = HeadlessRun(dir_ / "play");
  // From here the recorded file is the sole source of input; Play is not called. The run needs the
  // same 240 frames and the same dt, because the dumps are compared by frame number and position.
  replay.input = file;
  app::Session session(replay);
  session.Start();
  for (int frame = 1; frame <= 240; ++frame) session.RunFrame(static_cast<float>(replay.dt));
  ExpectSamePlay(recorded, DumpOf(session, dir_ / "play.json.dump"));
}

TEST_F(RecorderTest, AnExistingFileIsKeptUnlessOverwriteIsAsked) {
  app::Session session(HeadlessRun(dir_ / "data"));
  const std::string file = dir_ / "old.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // Install looks at the file.
  std::ofstream(file) << "precious";
  try {
    app::InputRecorder::Install(session.world(), file, false);
    FAIL() << "an existing file was taken";
  } catch (const app::UsageError& e) {
    EXPECT_EQ(std::string(e.what()), "--record: \"" + file + "\" exists (add --force to overwrite it)");
  }
  std::string kept;
  std::getline(std::ifstream(file), kept);
  EXPECT_EQ(kept, "precious");

  // The session is never started, so reading back an empty event list shows that Install itself
  // replaces the old text with a complete, readable file.
  app::InputRecorder::Install(session.world(), file, true);
  EXPECT_TRUE(engine::ReadScriptedInput(file, registry_).events.empty());
}

TEST(RecordOptionsTest, RecordGoesWithAWindowRunOnly) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--force"}, "--force: goes with --record"},
      {{"--record", "a.json", "--headless"},
       "--record keeps a player's play in the window: --headless does not go with it"},
      {{"--record", "a.json", "--demo"}, "--record keeps a player's play in the window: --demo does not go with it"},
      {{"--record", "a.json", "--input", "b.json"},
       "--record keeps a player's play in the window: --input does not go with it"},
      {{"--record"}, "--record: missing value"},
  };
  for (const auto& c : cases) {
    try {
      app::ParseOptions(c.args);
      // ADD_FAILURE does not return as FAIL would, so the remaining cases are still tried.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const app::UsageError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  const app::Options o = app::ParseOptions({"--record", "a.json", "--force", "--dt", "0.02"});
  EXPECT_EQ(o.record, "a.json");
  EXPECT_TRUE(o.force);
  EXPECT_TRUE(o.dtGiven);
}

// Real X mouse and key events in the window, recorded, then replayed headless.
TEST(RecordInWindowTest, APlayInTheWindowReplaysHeadlessToTheSameState) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xdotool"})
    ASSERT_TRUE(Installed(tool)) << "the window tests need " << tool;
  TempFolder dir("record-window");
  // Both runs share these flags. With the same seed, step and 420 frames (8.4 s of game time)
  // their dumps can be compared directly.
  const std::string run = " --scene " + kLevel + " --frames 420 --dt 0.02 --seed 3";
  // A run that hangs is stopped by `timeout` after 120 s, which gives a nonzero exit code and
  // fails the assert below.
  CommandResult r = RunCommand(
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' sh " +
      SourceDir() + "/tests/window/record_in_window.sh " + Haunt() + run + " --record " + (dir / "play.json") +
      " --data-dir " + (dir / "w") + " --dump-state " + (dir / "window.json"));
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  r = RunCommand(Haunt() + " --headless" + run + " --input " + (dir / "play.json") + " --data-dir " + (dir / "h") +
                 " --dump-state " + (dir / "headless.json"));
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

  const json recorded = ReadJson(dir / "window.json");
  const json events = ReadJson(dir / "play.json")["events"];
  EXPECT_TRUE(HasEvent(events, "click", "@bonusButton")) << events.dump();
  // The null body accepts whatever axis and value the real key events produced.
  EXPECT_TRUE(HasEvent(events, "axis", nullptr)) << events.dump();
  EXPECT_GE(recorded["coins"].get<int>(), 25) << "the bonus button's click";
  EXPECT_GT(ObjectIn(recorded, "spirit")["position"][2].get<double>(), 1.0) << "the drag walked forward";
  ExpectSamePlay(recorded, ReadJson(dir / "headless.json"));
}

}  // namespace
}  // namespace windowtest
