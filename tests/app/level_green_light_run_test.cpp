/*
 * Plays the green light level to a win and to a loss through the executable, then checks the coins
 * and the end screens in the state dumped when the run stops.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "run_haunt.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The shipped level by its name in the scene list, each walkthrough to its end screen.
TEST(GreenLightRunTest, EachWalkthroughEndsOnItsScreenWithItsCoins) {
  const struct {
    const char* walkthrough;
    const char* screenShown;
    const char* screenHidden;
    int coins;
  } cases[] = {
      {"green_light.json", "hud/winScreen", "hud/loseScreen", 500},
      {"green_light-lose.json", "hud/loseScreen", "hud/winScreen", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.walkthrough);
    // Made anew on each pass, so the coins of the winning run can't carry over into the losing
    // one, which expects 0.
    fs::path dir = FreshFolder("green_light");
    RunResult r = RunHaunt("--headless --scene green_light --seconds 20 --input " + SourceDir() +
                           "/assets/walkthroughs/" + c.walkthrough + " --data-dir " + (dir / "data").string() +
                           " --dump-state " + (dir / "s.json").string());
    // ASSERT leaves the whole test, so a failed first case skips the second and its folder stays
    // on disk.
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    Json state = Json::parse(std::ifstream(dir / "s.json"));
    EXPECT_EQ(state["scene"]["name"], "Green light");
    EXPECT_EQ(state["coins"], c.coins);
    // Objects are found by id, so their order in the dump doesn't matter.
    for (const Json& o : state["objects"]) {
      if (o["id"] == c.screenShown) {
        EXPECT_TRUE(o["activeInHierarchy"].get<bool>());
      }
      if (o["id"] == c.screenHidden) {
        EXPECT_FALSE(o["activeInHierarchy"].get<bool>());
      }
    }
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace apptest
