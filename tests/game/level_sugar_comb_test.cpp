#include "game/gameplay/level_scripts/level_sugar_comb.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/collider.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::LevelScripts::LevelSugarComb;

constexpr double kFrame = GameWorld::kFrameTime;

// The shipped level played from a walkthrough, read as a player's screen would show it.
class SugarComb {
 public:
  explicit SugarComb(const char* walkthrough, double seconds = 40) {
    game.LoadSceneFile(AssetsRoot() / "scenes" / "sugar_comb.json");
    game.FeedWalkthrough(AssetsRoot() / "walkthroughs" / walkthrough);
    game.Run(seconds);
  }

  // Time of the first event of `kind` on `object` whose param or value is `what`; -1 if none.
  double First(const char* kind, const std::string& object, const Json& what) { return game.First(kind, object, what); }
  double Trigger(const std::string& object, const char* name) { return First("trigger", object, name); }
  double Shown(const std::string& object) { return First("active", object, true); }
  double Hidden(const std::string& object) { return First("active", object, false); }
  double LastHidden(const std::string& object) {
    std::vector<Json> switches = game.Trace("active", object);
    return switches.empty() || switches.back()["value"] != false ? -1.0 : switches.back()["t"].get<double>();
  }
  double CapturedAt(const std::string& body) { return First("tag", body, "Player"); }
  double LevelStart() { return Hidden("startTrigger"); }
  int Coins() {
    int total = 0;
    for (const Json& e : game.Trace("coins")) total += e["amount"].get<int>();
    return total;
  }

  GameWorld game;
};

void ExpectAt(double actual, double cause, double offset, const std::string& what) {
  ASSERT_GE(actual, 0) << what << " never happened";
  EXPECT_NEAR(actual - cause, offset, kFrame) << what;
}

struct PairRow {
  int pair;
  const char* item;
  double fails, aims, shot, dies;
};
constexpr PairRow kTimetable[] = {
    {2, "hill", 0, 5, 10, 10.75}, {0, "cupBoard", 9, 14, 19, 19.75}, {1, "wall", 16, 21, 26, 26.75}};

// Nobody saved: every row of the timetable plays out, the checks at 14 and 23 do nothing and
// the one at 30 shows the lose screen.
TEST(SugarCombLevel, AllShotFollowTheTimetableAndLose) {
  SugarComb level("sugar_comb-lose.json");
  double start = level.LevelStart();
  ASSERT_GE(start, 0);
  for (const PairRow& row : kTimetable) {
    std::string i = std::to_string(row.pair);
    std::string survivor = "surv" + i, soldier = "soldier" + i;
    ExpectAt(level.Trigger(survivor, "CombPlayFail"), start, row.fails, survivor + " fails");
    ExpectAt(level.Shown(survivor + "/marker"), start, row.fails, survivor + " warning shown");
    std::string marker = std::string(row.item) + "Marker";
    ExpectAt(level.Shown(marker), start, row.fails, marker + " shown");
    ExpectAt(level.Trigger(soldier, "Aiming"), start, row.aims, soldier + " aims");
    ExpectAt(level.First("particle", "soldierGun" + i, "play"), start, row.shot, soldier + " shoots");
    ExpectAt(level.LastHidden(survivor + "/marker"), start, row.shot, survivor + " warning hidden at the shot");
    ExpectAt(level.LastHidden(marker), start, row.shot, marker + " hidden at the shot");
    ExpectAt(level.Trigger(survivor, "Dying"), start, row.dies, survivor + " dies");
  }
  ExpectAt(level.Shown("hud/loseScreen"), start, 30, "lose screen");
  EXPECT_LT(level.Shown("hud/winScreen"), 0);
  EXPECT_EQ(level.Coins(), 0);
  LevelSugarComb& script = level.game.Get<LevelSugarComb>("level");
  for (int i = 0; i < LevelSugarComb::kPairCount; ++i) {
    EXPECT_TRUE(script.loseFlag[i] && script.interactionFlag[i] && !script.captureFlag[i]) << "pair " << i;
    EXPECT_FALSE(level.game.Find(i == 0   ? "cupBoard"
                                 : i == 1 ? "wall"
                                          : "hill")
                     .GetComponent<engine::Collider>()
                     ->isTrigger());
  }
}

// The three items, each captured in its pair's danger window: the item plays, its soldier
// dies on the item's delay, the spirit comes back 3 s later until the last pair, which
// starts the dance 2 s later and the win screen 4 s after that.
TEST(SugarCombLevel, SavingAllThreeByTheirItemsWins) {
  SugarComb level("sugar_comb.json");
  struct Item {
    const char* body;
    const char* soldier;
    double soldierDies;
  } items[] = {{"hill", "soldier2", 0.45}, {"cupBoard", "soldier0", 0}, {"wall", "soldier1", 0.25}};
  for (const Item& item : items) {
    double at = level.CapturedAt(item.body);
    ASSERT_GE(at, 0) << item.body << " never captured";
    ExpectAt(level.Trigger(item.soldier, "Dying"), at, item.soldierDies, std::string(item.soldier) + " dies");
    EXPECT_LT(level.Trigger(item.soldier, "Aiming"), 0) << item.soldier << " aims after being saved from";
  }
  std::vector<Json> returns = level.game.Trace("active", "spirit");
  double hill = level.CapturedAt("hill"), cupboard = level.CapturedAt("cupBoard"), wall = level.CapturedAt("wall");
  ASSERT_EQ(returns.size(), 5u);  // hidden and shown again twice, hidden for good at the wall
  ExpectAt(returns[1]["t"].get<double>(), hill, 3, "spirit back after the hill");
  ExpectAt(returns[3]["t"].get<double>(), cupboard, 3, "spirit back after the cupboard");
  for (const char* survivor : {"surv0", "surv1", "surv2"}) {
    ExpectAt(level.Trigger(survivor, "ChickenDance"), wall, 2, std::string(survivor) + " dances");
    EXPECT_LT(level.Trigger(survivor, "Dying"), 0) << survivor;
  }
  ExpectAt(level.Shown("hud/winScreen"), wall, 6, "win screen");
  EXPECT_EQ(level.Coins(), 600);
}

// One soldier captured, the other two pairs shot: the last check finds every pair settled
// and dances the one survivor who lived.
TEST(SugarCombLevel, SavingOneBySoldierWinsWithOneDancer) {
  SugarComb level("sugar_comb-one.json");
  double start = level.LevelStart(), at = level.CapturedAt("soldier2");
  ASSERT_GE(at, 0);
  ExpectAt(level.Trigger("soldier2", "Suicide"), at, 0, "soldier 2 kills himself");
  ExpectAt(level.Shown("spirit"), at, 2, "spirit back");
  EXPECT_LT(level.Trigger("surv2", "Dying"), 0);
  ExpectAt(level.Trigger("surv2", "ChickenDance"), start, 30, "survivor 2 dances at the last check");
  EXPECT_LT(level.Trigger("surv0", "ChickenDance"), 0);
  EXPECT_LT(level.Trigger("surv1", "ChickenDance"), 0);
  ExpectAt(level.Shown("hud/winScreen"), start, 34, "win screen");
  EXPECT_LT(level.Shown("hud/loseScreen"), 0);
  EXPECT_EQ(level.Coins(), 100);
}

// Captures landed straight through the script at set moments after the level starts, as the
// capture protocol would land them.
struct Capture {
  double at;
  void (*land)(LevelSugarComb&);
};
struct EdgeCase {
  const char* name;
  std::vector<Capture> captures;
  int coins;
  std::vector<bool> dances;                  // by pair
  double firstDance, winScreen, loseScreen;  // after the start; -1 for never
};

void Hill(LevelSugarComb& l) { l.CaptureHill(); }
void Wall(LevelSugarComb& l) { l.CaptureWall(); }
void Soldier0(LevelSugarComb& l) { l.SoldierCaptured(0); }
void Soldier1(LevelSugarComb& l) { l.SoldierCaptured(1); }
void Soldier2(LevelSugarComb& l) { l.SoldierCaptured(2); }

TEST(SugarCombLevel, EdgeCases) {
  const EdgeCase cases[] = {
      // Landed after the shot: the survivor was still shot, so all three count as shot.
      {"capture after the shot", {{10.2, Soldier2}}, 100, {false, false, false}, -1, -1, 30},
      // The wall settles the last pair before pair 0's check: the dance runs from both.
      {"last pair settled before a pending check", {{1, Hill}, {20, Wall}}, 400, {false, true, true}, 22, 26, -1},
      {"soldiers settle every pair",
       {{1, Soldier2}, {10, Soldier0}, {17, Soldier1}},
       600,
       {true, true, true},
       19,
       23,
       -1},
      // Pair 0 is still open at the soldier capture; its own check after the shot starts the dance.
      {"one shot, settled by its check", {{1, Hill}, {17, Soldier1}}, 300, {false, true, true}, 23, 27, -1},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld game;
    game.LoadSceneFile(AssetsRoot() / "scenes" / "sugar_comb.json");
    game.RunFrames(3);
    double start = -1;
    for (const Json& e : game.Trace("active", "startTrigger")) start = e["t"].get<double>();
    ASSERT_GE(start, 0);
    LevelSugarComb& level = game.Get<LevelSugarComb>("level");
    for (const Capture& capture : c.captures) {
      game.Run(start + capture.at - game.Now());
      capture.land(level);
    }
    game.Run(start + 36 - game.Now());

    int coins = 0;
    for (const Json& e : game.Trace("coins")) coins += e["amount"].get<int>();
    EXPECT_EQ(coins, c.coins);
    double firstDance = -1;
    for (int i = 0; i < LevelSugarComb::kPairCount; ++i) {
      std::vector<std::string> triggers = game.Triggers("surv" + std::to_string(i));
      bool danced = std::find(triggers.begin(), triggers.end(), "ChickenDance") != triggers.end();
      EXPECT_EQ(danced, c.dances[i]) << "survivor " << i;
      EXPECT_EQ(std::find(triggers.begin(), triggers.end(), "Dying") != triggers.end(),
                bool(level.loseFlag[i]) && !level.captureFlag[i])
          << "survivor " << i << " dies only when shot and not saved";
      for (const Json& e : game.Trace("trigger", "surv" + std::to_string(i)))
        if (e["param"] == "ChickenDance" && (firstDance < 0 || e["t"].get<double>() < firstDance))
          firstDance = e["t"].get<double>();
    }
    auto firstShown = [&](const char* screen) {
      for (const Json& e : game.Trace("active", screen))
        if (e["value"] == true) return e["t"].get<double>() - start;
      return -1.0;
    };
    auto near = [](double actual, double expected) {
      return expected < 0 ? actual < 0 : std::abs(actual - expected) <= kFrame * 1.5;
    };
    EXPECT_PRED2(near, firstDance < 0 ? -1 : firstDance - start, c.firstDance);
    EXPECT_PRED2(near, firstShown("hud/winScreen"), c.winScreen);
    EXPECT_PRED2(near, firstShown("hud/loseScreen"), c.loseScreen);
  }
}

TEST(SugarCombLevel, AListWithoutAnEntryPerPairIsRefused) {
  GameWorld game;
  try {
    game.LoadScene(R"([{"id": "thing", "components": [{"type": "ClipPlayer"}]},
      {"id": "cam", "components": [{"type": "Cameras.SmoothFollow"}]},
      {"id": "level", "components": [{"type": "Gameplay.LevelScripts.LevelSugarComb",
        "survivals": ["@thing", "@thing"], "loseScreen": "@thing", "winScreen": "@thing", "spoke": "@thing",
        "cam": "@cam", "cupBoard": "@thing", "wall": "@thing", "hill": "@thing", "finalCameraPos": "@thing"}]}])");
    FAIL() << "loaded";
  } catch (const engine::SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("survivals: expected 3 entries, one per pair, got 2"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace game::testing
