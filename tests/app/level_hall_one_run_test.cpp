/*
 * Plays the hall one scene to a win and to a loss, each on its own data folder, and compares the
 * final state dump with the coins and end screen expected.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "run_haunt.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The shipped hall by its file, through the real executable: each walkthrough to its end screen.
TEST(HallOneRunTest, EachWalkthroughEndsOnItsScreenWithItsCoins) {
  // Losing doesn't mean an empty purse here: the losing walkthrough still ends with 100 coins.
  const struct {
    const char* walkthrough;
    const char* screenShown;
    const char* screenHidden;
    int coins;
  } cases[] = {
      {"hall_one.json", "hud/winScreen", "hud/loseScreen", 400},
      {"hall_one-lose.json", "hud/loseScreen", "hud/winScreen", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.walkthrough);
    fs::path dir = FreshFolder("hall_one");
    // The dump shows only the end of the 26 seconds, so a walkthrough must reach its screen within
    // them and the screen must still be up then.
    RunResult r = RunHaunt("--headless --scene " + SourceDir() + "/assets/scenes/hall_one.json --seconds 26 --input " +
                           SourceDir() + "/assets/walkthroughs/" + c.walkthrough + " --data-dir " +
                           (dir / "data").string() + " --dump-state " + (dir / "s.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    Json state = Json::parse(std::ifstream(dir / "s.json"));
    EXPECT_EQ(state["scene"]["name"], "Hall one");
    EXPECT_EQ(state["coins"], c.coins);
    for (const Json& o : state["objects"]) {
      if (o["id"] == c.screenShown) EXPECT_TRUE(o["activeInHierarchy"].get<bool>());
      if (o["id"] == c.screenHidden) EXPECT_FALSE(o["activeInHierarchy"].get<bool>());
    }
    // Reached only when the run exited with 0; a failed EXPECT still gets here.
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace apptest
