// A whole level won in the real window under Xvfb, by real X mouse events from xdotool: the
// drag that sends the spirit, the end screen's Next and the pause menu's Quit.
#include <gtest/gtest.h>

#include <fstream>

#include "run_command.hpp"

namespace windowtest {
namespace {

using nlohmann::json;

std::vector<json> ReadTrace(const std::string& file) {
  std::vector<json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// The index of the first trace line that has every one of `fields`; -1 when none has.
long First(const std::vector<json>& trace, const json& fields) {
  for (size_t i = 0; i < trace.size(); ++i) {
    bool all = true;
    for (const auto& [key, value] : fields.items()) all = all && trace[i].value(key, json()) == value;
    if (all) return static_cast<long>(i);
  }
  return -1;
}

TEST(WinInWindowTest, ADragAndClicksInTheWindowWinThePigLevelThenQuit) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xdotool"})
    ASSERT_TRUE(Installed(tool)) << "the window tests need " << tool;
  TempFolder dir("win");
  const std::string trace = dir / "trace.jsonl";
  // --seconds is only a backstop: the pause menu's Quit ends the run long before it.
  const CommandResult r = RunCommand(
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" timeout 900 xvfb-run -a -s '-screen 0 600x1000x24' sh " +
      SourceDir() + "/tests/window/win_pig_in_window.sh " + trace + " " + Haunt() +
      " --scene pig --dt 0.02 --seed 1 --seconds 600 --width 540 --height 960 --trace " + trace + " --data-dir " +
      (dir / "data") + " --dump-state " + (dir / "state.json"));
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

  const std::vector<json> lines = ReadTrace(trace);
  const long taken = First(lines, {{"kind", "tag"}, {"object", "pig"}, {"value", "Player"}});
  const long won = First(lines, {{"kind", "active"}, {"object", "hud/winScreen"}, {"value", true}});
  const long finished = First(lines, {{"kind", "analytics"}, {"param", "level_finish"}});
  ASSERT_GE(taken, 0) << "the drag did not take the pig";
  EXPECT_GT(won, taken);
  ASSERT_GT(finished, won) << "Next was not clicked on the win screen";
  EXPECT_EQ(lines[finished]["value"]["level_name"], "Pig");
  EXPECT_EQ(lines[finished]["value"]["result"], "Win");
  EXPECT_EQ(First(lines, {{"kind", "active"}, {"object", "hud/loseScreen"}, {"value", true}}), -1);

  // The window's sounds, each as its moment comes: the capture as the pig is reached, the
  // coins after it is taken, the win with its screen.
  const long captureHeard = First(lines, {{"kind", "sound"}, {"value", "capture"}});
  const long coinHeard = First(lines, {{"kind", "sound"}, {"object", "hud"}, {"value", "coin"}});
  const long winHeard = First(lines, {{"kind", "sound"}, {"object", "hud/winScreen"}, {"value", "win"}});
  EXPECT_TRUE(captureHeard >= 0 && captureHeard < taken) << "no capture sound before the pig was taken";
  EXPECT_GT(coinHeard, taken) << "no coin sound after the pig was taken";
  ASSERT_GE(winHeard, 0) << "no win sound";
  EXPECT_EQ(lines[winHeard]["frame"], lines[won]["frame"]);

  const json state = ReadJson(dir / "state.json");
  EXPECT_EQ(state["coins"], 400);
  EXPECT_LT(state["frame"].get<int>(), 30000) << "the run lasted to --seconds: Quit was not chosen";
}

}  // namespace
}  // namespace windowtest
