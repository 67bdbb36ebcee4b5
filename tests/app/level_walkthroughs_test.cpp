#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "run_haunt.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Walkthrough {
  const char* file;  // in assets/walkthroughs; the scene is the name before any "-"
  const char* ends;  // the HUD's screen it ends on: "win" or "lose"
  int coins;         // awarded on the way, from no progress
};

const Walkthrough kWalkthroughs[] = {
    {"green_light.json", "win", 500},
    {"green_light-lose.json", "lose", 0},
    {"pig.json", "win", 400},
    {"pig-soldiers.json", "win", 400},
    {"pig-lose.json", "lose", 0},
    {"guillotine.json", "win", 500},
    {"guillotine-lose.json", "lose", 0},
    {"sugar_comb.json", "win", 600},
    {"sugar_comb-one.json", "win", 100},
    {"sugar_comb-lose.json", "lose", 0},
    {"metro.json", "win", 300},
    {"metro-lose.json", "lose", 100},
    {"hall_one.json", "win", 400},
    {"hall_one-lose.json", "lose", 100},
    {"stairs.json", "win", 400},
    {"stairs-lose.json", "lose", 0},
    {"ship.json", "win", 600},
    {"ship-lose.json", "lose", 0},
    {"shoot_range.json", "win", 500},
    {"shoot_range-one.json", "win", 400},
    {"shoot_range-lose.json", "lose", 100},
};

// Every level's walkthroughs through the executable, each on fresh progress: the level opened
// by its name on the scene list, played by player input alone, to the screen its name promises.
class LevelWalkthroughTest : public ::testing::TestWithParam<Walkthrough> {};

TEST_P(LevelWalkthroughTest, EndsOnItsScreenWithItsCoins) {
  const Walkthrough& w = GetParam();
  const std::string name = fs::path(w.file).stem().string();
  const std::string scene = name.substr(0, name.find('-'));
  const fs::path dir = FreshFolder("walkthrough_" + name);
  const RunResult r =
      RunHaunt("--headless --scene " + scene + " --seconds 40 --input " + SourceDir() + "/assets/walkthroughs/" +
               w.file + " --data-dir " + (dir / "data").string() + " --dump-state " + (dir / "s.json").string());
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const Json state = Json::parse(std::ifstream(dir / "s.json"));
  EXPECT_EQ(state["coins"], w.coins);
  bool win = false, lose = false;
  for (const Json& o : state["objects"]) {
    if (o["id"] == "hud/winScreen") win = o["activeInHierarchy"].get<bool>();
    if (o["id"] == "hud/loseScreen") lose = o["activeInHierarchy"].get<bool>();
  }
  EXPECT_EQ(win, std::string(w.ends) == "win");
  EXPECT_EQ(lose, std::string(w.ends) == "lose");
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelWalkthroughTest, ::testing::ValuesIn(kWalkthroughs),
                         [](const ::testing::TestParamInfo<Walkthrough>& test) {
                           std::string label = fs::path(test.param.file).stem().string();
                           for (char& c : label)
                             if (c == '-') c = '_';
                           return label;
                         });

// A walkthrough file that no case above plays would go untested.
TEST(LevelWalkthroughTest, EveryShippedWalkthroughIsPlayed) {
  std::set<std::string> played, shipped;
  for (const Walkthrough& w : kWalkthroughs) played.insert(w.file);
  for (const auto& entry : fs::directory_iterator(SourceDir() + "/assets/walkthroughs"))
    if (entry.path().extension() == ".json" && entry.path().stem() != "first_run")
      shipped.insert(entry.path().filename().string());
  EXPECT_EQ(played, shipped);
}

}  // namespace
}  // namespace apptest
