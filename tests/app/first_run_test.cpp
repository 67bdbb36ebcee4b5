/*
 * Runs the real game twice on one data folder and checks what it leaves behind. The first run
 * follows a scripted walkthrough from boot to the second level, and its trace, analytics file and
 * state dump are compared with each other and with fixed values. The second run has no input and
 * must find its way from the stored settings alone, so the folder has to survive between the two.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "run_haunt.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Keeps the trace's order, which the indexed checks below depend on.
std::vector<Json> OfKind(const std::vector<Json>& trace, const std::string& kind) {
  std::vector<Json> out;
  for (const Json& e : trace)
    if (e["kind"] == kind) out.push_back(e);
  return out;
}

// From a fresh data folder: boot, the intro, a click into the first level, the walkthrough's
// win, Next into the second level; then a second run of the same folder.
TEST(FirstRunTest, BootIntroLevelWinNextAndBackStraightIntoTheStoredLevel) {
  fs::path dir = FreshFolder("first_run");
  std::string flags = "--headless --data-dir " + (dir / "data").string();
  RunResult r = RunHaunt(flags + " --input " + SourceDir() + "/assets/walkthroughs/first_run.json --trace " +
                         (dir / "t.jsonl").string() + " --dump-state " + (dir / "s.json").string());
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  std::vector<Json> trace = ReadJsonLines(dir / "t.jsonl");

  std::vector<Json> scenes = OfKind(trace, "scene");
  ASSERT_EQ(scenes.size(), 4u);
  EXPECT_EQ(scenes[0]["param"], "Boot");
  EXPECT_EQ(scenes[1]["param"], "Intro");
  EXPECT_EQ(scenes[2]["param"], "Green light");
  EXPECT_EQ(scenes[3]["param"], "Pig");
  EXPECT_EQ(scenes[3]["value"], 3);
  std::vector<Json> settings = OfKind(trace, "settings");
  // At least three: later settings may follow, but these must come first and in this order.
  ASSERT_GE(settings.size(), 3u);
  EXPECT_EQ(settings[0]["param"], "Intro");
  EXPECT_EQ(settings[1]["param"], "LevelIndex");
  EXPECT_EQ(settings[1]["value"], 2);
  EXPECT_EQ(settings[2]["param"], "TotalNextLevel");
  EXPECT_EQ(settings[2]["value"], 1);

  // Seconds on level run from the first capture, where the level records its start.
  double started = -1, next = -1;
  // Takes the first tag on the doll but the last click on Next. Both start at -1, so an event that
  // never came fails the assertions below instead of giving a wrong duration.
  for (const Json& e : trace) {
    if (started < 0 && e["kind"] == "tag" && e["object"] == "doll") started = e["t"];
    if (e["kind"] == "click" && e["object"] == "hud/nextButton") next = e["t"];
  }
  ASSERT_GT(started, 0);
  ASSERT_GT(next, started);
  std::vector<Json> outbox = ReadJsonLines(dir / "data" / "analytics.jsonl");
  // Exactly two events: the finish of the first level and the start of the second. Entering the
  // first level sends none.
  ASSERT_EQ(outbox.size(), 2u);
  EXPECT_EQ(outbox[0]["event"], "level_finish");
  // Comparing the dumped text checks the order of the keys too, because ordered_json keeps them as
  // inserted. The time is cut to whole seconds, so 7.9 s on the level would be sent as 7.
  EXPECT_EQ(outbox[0]["params"].dump(), Json({{"level_number", 1},
                                              {"level_name", "Green light"},
                                              {"level_count", 0},
                                              {"level_diff", "default"},
                                              {"level_loop", 1},
                                              {"level_random", 0},
                                              {"level_type", "default"},
                                              {"game_mode", "default"},
                                              {"result", "Win"},
                                              {"time", static_cast<int>(next - started)},
                                              {"progress", 100},
                                              {"continue", 0}})
                                            .dump());
  EXPECT_EQ(outbox[1]["event"], "level_start");
  // The number sent is one less than the scene's index: "Pig" is scene 3 but level 2, as the first
  // level is scene 2 but level 1.
  EXPECT_EQ(outbox[1]["params"].dump(), Json({{"level_number", 2},
                                              {"level_name", "Pig"},
                                              {"level_count", 1},
                                              {"level_diff", "default"},
                                              {"level_loop", 1},
                                              {"level_random", 0},
                                              {"level_type", "default"},
                                              {"game_mode", "default"}})
                                            .dump());

  Json state = Json::parse(std::ifstream(dir / "s.json"));
  EXPECT_EQ(state["coins"], 500);
  EXPECT_EQ(state["settings"]["LevelIndex"], 3);
  EXPECT_EQ(state["settings"]["MaxLevelIndex"], 3);

  // Same data folder but no input script, so nothing can click through an intro; three frames must
  // be enough to get from Boot to the stored level.
  RunResult again = RunHaunt(flags + " --frames 3 --trace " + (dir / "t2.jsonl").string());
  ASSERT_EQ(again.exitCode, 0) << again.stderrText;
  std::vector<Json> secondScenes = OfKind(ReadJsonLines(dir / "t2.jsonl"), "scene");
  // Two scenes where the first run had four: neither the intro nor the first level is loaded
  // again.
  ASSERT_EQ(secondScenes.size(), 2u);
  EXPECT_EQ(secondScenes[0]["param"], "Boot");
  EXPECT_EQ(secondScenes[1]["param"], "Pig");
  // A failed ASSERT returns before this, which leaves the folder and its traces on disk.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace apptest
