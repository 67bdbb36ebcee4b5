/*
 * Checks what moving between levels writes to the settings, reports to analytics and asks the
 * world to load. LevelScene swaps in its own clock, store and recording analytics, and replaces
 * scene loading with a function that only notes the index. A test calls Play to store values and
 * load the scene, starts a transition, then calls Finish before it reads the noted load. Scenes 0
 * and 1 are not levels, so in a list of 5 the levels are scenes 2 to 4. Labels, coins, the boot
 * scene and flags that hide objects are checked against the same kind of store.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <stdexcept>

#include "engine/platform/analytics_client.hpp"
#include "engine/platform/platform_services.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text_label.hpp"
#include "game/gameplay/interactions/enabled_by_prefs.hpp"
#include "game/gameplay/level_scripts/load_next_level.hpp"
#include "game/gameplay/player_meta.hpp"
#include "game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::LevelScripts::LoadNextLevel;

// Records what the game reports; can be told to fail.
class RecordingAnalytics final : public engine::AnalyticsClient {
 public:
  // The base class needs a path, but both overrides below don't call it, so these events are held
  // only in memory.
  explicit RecordingAnalytics(const engine::Clock& clock) : AnalyticsClient("/nonexistent/analytics.jsonl", clock) {}
  void ReportEvent(std::string_view name, const Params& params) override {
    // Throws before recording, so a refused event isn't in events.
    if (failReport) throw std::runtime_error("report refused");
    events.push_back({std::string(name), params});
  }
  void Flush() override {
    // Counted before the throw, so flushes counts attempts and 0 means that no send was tried.
    ++flushes;
    if (failFlush) throw std::runtime_error("send refused");
  }
  std::vector<std::pair<std::string, Params>> events;
  int flushes = 0;
  bool failReport = false;
  bool failFlush = false;
};

using Values = std::map<std::string, int>;

// A level scene with a PlayerMeta, a LoadNextLevel and a level-select screen, playing as
// scene `index` of a list of `count` scenes named "Scene<i>".
struct LevelScene {
  LevelScene() {
    g.world.SetClock(&clock);
    // Replaces the store and analytics that GameWorld linked, before a scene is loaded, so that
    // its components work with these ones.
    engine::PlatformServices::Link(g.world, store.get(), &analytics);
  }
  // g is the first member and so destroyed last, after store and analytics. Its destructor still
  // unloads the scene, so the world must first be pointed back at the services that g owns itself.
  ~LevelScene() { engine::PlatformServices::Link(g.world, g.settings.get(), g.analytics.get()); }

  // Order matters here: the values and the scene list are in place before LoadScene, since
  // components may read them as they start, and the active index is set before the one frame run
  // here.
  void Play(int index, int count, const Values& stored, bool withPlayerMeta = true) {
    for (auto& [k, v] : stored) store->SetInt(k, v);
    g.world.SetSceneListInfo({[count] { return count; }, [](int i) { return "Scene" + std::to_string(i); }});
    g.world.SetSceneLoader([this](engine::World&, int i) { loaded = i; });
    std::string meta =
        withPlayerMeta
            ? R"({"type": "Gameplay.PlayerMeta", "CoinsCounter": "@coins", "CoinsCounterOutline": "@outline"},)"
            : "";
    g.LoadScene(R"([
      {"id": "coins", "components": [{"type": "UiRect"}, {"type": "TextLabel"}]},
      {"id": "outline", "components": [{"type": "UiRect"}, {"type": "TextLabel"}]},
      {"id": "flow", "components": [)" +
                meta + R"({"type": "Gameplay.LevelScripts.LoadNextLevel"}]},
      {"id": "select", "components": [{"type": "SelectLevel", "defButton": "@button"}]},
      {"id": "button", "parent": "select", "components": [{"type": "UiRect"}, {"type": "Image"}, {"type": "Button"}]},
      {"id": "label", "parent": "button", "components": [{"type": "UiRect"}, {"type": "TextLabel"}]}])");
    g.world.SetActiveScene(index, "Scene" + std::to_string(index));
    g.RunFrames(1);
    // Forgets any load asked for while the scene was starting, so loaded later shows only the
    // test's own transition.
    loaded.reset();
  }
  LoadNextLevel& flow() { return g.Get<LoadNextLevel>("flow"); }
  // Runs one frame after a transition, and loaded is read after that. The stored values don't need
  // it: the random phase test reads them straight after NextLevel.
  void Finish() { g.RunFrames(1); }
  // Puts the clock at its epoch, saves that as the start, then moves on by the given time. Needs a
  // played scene with a PlayerMeta, since it goes through the instance.
  void StartTimerSecondsAgo(double seconds) {
    clock.Set(engine::Clock::TimePoint{});
    Gameplay::PlayerMeta::instance->SaveLevelStartTime();
    clock.Advance(seconds);
  }
  // -1 stands for a key that isn't stored, so an expected -1 in the tables says that the
  // transition must leave that key unset.
  int Stored(std::string_view key) { return store->GetInt(key, -1); }
  const engine::AnalyticsClient::Params& Report(size_t i) { return analytics.events.at(i).second; }
  engine::AnalyticsClient::Value Param(size_t event, std::string_view key) {
    for (auto& [k, v] : Report(event))
      if (k == key) return v;
    throw std::runtime_error("no parameter " + std::string(key));
  }

  GameWorld g;
  engine::ManualClock clock;
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
  RecordingAnalytics analytics{clock};
  // Empty until a load is asked for, and an empty optional equals no index, so comparing it with a
  // number also proves that a load happened.
  std::optional<int> loaded;
};

class LevelFlowTest : public ::testing::Test, public LevelScene {};

using V = engine::AnalyticsClient::Value;

TEST_F(LevelFlowTest, WinReportsFinishThenStartWithEveryParameterInOrder) {
  // Level numbers come from TotalNextLevel and counts from TotalPlays: the finish report has the
  // old values 2 and 4, the start report the raised 3 and 5. The 12.9 s are reported as whole
  // seconds, 12. LoopCount isn't stored, and the loop reads 1.
  Play(3, 11, {{"LevelIndex", 3}, {"TotalPlays", 4}, {"TotalNextLevel", 2}});
  StartTimerSecondsAgo(12.9);
  flow().NextLevel();
  Finish();
  ASSERT_EQ(analytics.events.size(), 2u);
  EXPECT_EQ(analytics.flushes, 2);
  EXPECT_EQ(analytics.events[0].first, "level_finish");
  EXPECT_EQ(Report(0), (engine::AnalyticsClient::Params{{"level_number", 2},
                                                        {"level_name", "Scene3"},
                                                        {"level_count", 4},
                                                        {"level_diff", "default"},
                                                        {"level_loop", 1},
                                                        {"level_random", 0},
                                                        {"level_type", "default"},
                                                        {"game_mode", "default"},
                                                        {"result", "Win"},
                                                        {"time", 12},
                                                        {"progress", 100},
                                                        {"continue", 0}}));
  EXPECT_EQ(analytics.events[1].first, "level_start");
  EXPECT_EQ(Report(1), (engine::AnalyticsClient::Params{{"level_number", 3},
                                                        {"level_name", "Scene4"},
                                                        {"level_count", 5},
                                                        {"level_diff", "default"},
                                                        {"level_loop", 1},
                                                        {"level_random", 0},
                                                        {"level_type", "default"},
                                                        {"game_mode", "default"}}));
  EXPECT_EQ(loaded, 4);
  EXPECT_EQ(Stored("LevelIndex"), 4);
  EXPECT_EQ(Stored("MaxLevelIndex"), 4);
  EXPECT_EQ(Stored("TotalPlays"), 5);
  EXPECT_EQ(Stored("TotalNextLevel"), 3);
}

// One row: the scene and stored values to start from, the action, then what must follow. after and
// reports check just the entries they name, while the number and names of events and the error
// lines must match exactly.
struct Transition {
  const char* what;
  int scene, count;
  Values before;
  std::function<void(LevelScene&)> act;
  int loads;
  Values after;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, V>>>> reports;  // event, checked params
  std::vector<std::string> errors = {};
};

constexpr int kMax = INT_MAX;

TEST_F(LevelFlowTest, TransitionsFromStoredValues) {
  auto next = [](LevelScene& t) { t.flow().NextLevel(); };
  auto restart = [](LevelScene& t) { t.flow().RestartLevel(); };
  // Take the row for the last level of the first pass: scene 4 of 5 is active, the win wraps to
  // scene 2, TotalNextLevel goes from 3 to 4 and LoopCount becomes 2, so finish reports loop 1 and
  // start loop 2. With LoopCount 2 already stored, both reports say 3. A restart's finish takes
  // its number from LevelIndex and its start from TotalNextLevel, 4 and 6 in the row that stores
  // those values. Counters at INT_MAX must stay there instead of overflowing.
  const Transition cases[] = {
      {"app closed during the intro: counts from the defaults",
       2,
       5,
       {{"Intro", 1}},
       next,
       3,
       {{"LevelIndex", 3}, {"TotalPlays", 1}, {"TotalNextLevel", 2}, {"LoopCount", -1}},
       {{"level_finish", {{"level_number", 1}, {"level_count", 0}, {"time", 0}}},
        {"level_start", {{"level_number", 2}, {"level_name", "Scene3"}, {"level_loop", 1}}}}},
      {"restart before any win: start report has level number 0",
       2,
       5,
       {{"Intro", 1}},
       restart,
       2,
       {{"TotalPlays", 1}, {"LevelIndex", -1}, {"TotalNextLevel", -1}},
       {{"level_finish", {{"level_number", 2}, {"level_name", "Scene2"}, {"result", "Lose"}, {"level_count", 0}}},
        {"level_start", {{"level_number", 0}, {"level_name", "Scene2"}, {"level_count", 0}, {"level_loop", 1}}}}},
      {"last level of the first pass ends the pass",
       4,
       5,
       {{"LevelIndex", 4}, {"TotalNextLevel", 3}, {"TotalPlays", 7}},
       next,
       2,
       {{"LoopCount", 2}, {"LevelIndex", 2}, {"MaxLevelIndex", 2}, {"TotalNextLevel", 4}},
       {{"level_finish", {{"level_loop", 1}, {"level_number", 3}}},
        {"level_start", {{"level_loop", 2}, {"level_number", 4}}}}},
      {"restart reloads the stored level whatever is active",
       3,
       5,
       {{"LevelIndex", 4}, {"TotalNextLevel", 6}, {"LoopCount", 2}},
       restart,
       4,
       {{"TotalPlays", 1}, {"LevelIndex", 4}},
       {{"level_finish", {{"level_number", 4}, {"level_loop", 3}, {"result", "Lose"}}},
        {"level_start", {{"level_number", 6}, {"level_loop", 3}}}}},
      {"random phase with one level replays it",
       2,
       3,
       {{"LevelIndex", 2}, {"LoopCount", 2}},
       next,
       2,
       {{"LevelIndex", 2}, {"MaxLevelIndex", 2}},
       {{"level_finish", {{"level_loop", 3}}}, {"level_start", {{"level_loop", 3}, {"level_name", "Scene2"}}}}},
      {"level select jump without a start time reports nothing",
       3,
       5,
       {{"TotalPlays", 3}},
       [](LevelScene& t) { t.g.Get<engine::Button>("button").Click(); },
       2,
       {{"TotalPlays", 3}, {"LevelIndex", 2}},
       {}},
      {"level select jump with a start time reports a leave",
       3,
       5,
       {{"TotalPlays", 3}, {"LoopCount", 2}},
       [](LevelScene& t) {
         // The saved start time is what makes this jump report: the leave event has 5 s and the
         // old count 3, and TotalPlays then becomes 4. The row above has no start time and must
         // report nothing.
         t.StartTimerSecondsAgo(5);
         t.g.Get<engine::Button>("button").Click();
       },
       2,
       {{"TotalPlays", 4}, {"LevelIndex", 2}, {"TotalNextLevel", -1}},
       {{"level_finish",
         {{"level_number", 3}, {"level_count", 3}, {"level_loop", 3}, {"result", "Leave"}, {"time", 5}}}}},
      {"counters at the top of int stay there",
       2,
       5,
       {{"TotalPlays", kMax}, {"TotalNextLevel", kMax}},
       next,
       3,
       {{"TotalPlays", kMax}, {"TotalNextLevel", kMax}},
       {{"level_finish", {{"level_number", kMax}, {"level_count", kMax}}},
        {"level_start", {{"level_number", kMax}, {"level_count", kMax}}}}},
      {"a LoopCount at the top of int stays in the random phase",
       2,
       3,
       {{"LevelIndex", 2}, {"LoopCount", kMax}},
       next,
       2,
       {{"LoopCount", kMax}, {"LevelIndex", 2}},
       {{"level_finish", {{"level_loop", kMax}}}, {"level_start", {{"level_loop", kMax}}}}},
      {"restart with every counter at the top of int",
       2,
       5,
       {{"TotalPlays", kMax}, {"LoopCount", kMax}},
       restart,
       2,
       {{"TotalPlays", kMax}},
       {{"level_finish", {{"level_count", kMax}, {"level_loop", kMax}}}, {"level_start", {{"level_loop", kMax}}}}},
      {"level select jump at the top of int",
       3,
       5,
       {{"TotalPlays", kMax}, {"LoopCount", kMax}},
       [](LevelScene& t) {
         // Here the steps that gave 4 plays and loop 3 in the earlier jump must leave both numbers
         // at INT_MAX.
         t.StartTimerSecondsAgo(5);
         t.g.Get<engine::Button>("button").Click();
       },
       2,
       {{"TotalPlays", kMax}},
       {{"level_finish", {{"level_count", kMax}, {"level_loop", kMax}}}}},
      {"a LevelIndex below the levels wins into the second",
       2,
       5,
       {{"LevelIndex", -3}},
       next,
       3,
       {{"LevelIndex", 3}, {"MaxLevelIndex", 3}},
       {{"level_finish", {}}, {"level_start", {{"level_name", "Scene3"}}}},
       {"progress: stored LevelIndex -3 is outside the levels (scenes 2 to 4); loading scene 2"}},
      {"a LevelIndex past the list ends the first pass",
       4,
       5,
       {{"LevelIndex", 9}},
       next,
       2,
       {{"LevelIndex", 2}, {"LoopCount", 2}, {"MaxLevelIndex", 2}},
       {{"level_finish", {}}, {"level_start", {{"level_loop", 2}}}},
       {"progress: stored LevelIndex 9 is outside the levels (scenes 2 to 4); loading scene 4"}},
      {"restart of a LevelIndex past the list replays the last level",
       4,
       5,
       {{"LevelIndex", kMax}},
       restart,
       4,
       {{"LevelIndex", kMax}},
       {{"level_finish", {{"level_number", 4}}}, {"level_start", {}}},
       {"progress: stored LevelIndex 2147483647 is outside the levels (scenes 2 to 4); loading scene 4"}},
  };
  for (const Transition& c : cases) {
    SCOPED_TRACE(c.what);
    LevelScene fresh;  // each case from its own store
    fresh.Play(c.scene, c.count, c.before);
    c.act(fresh);
    fresh.Finish();
    EXPECT_EQ(fresh.loaded, c.loads);
    for (auto& [key, value] : c.after) EXPECT_EQ(fresh.Stored(key), value) << key;
    // Asserted, since the loop below indexes events by the expected count and would run past the
    // end if there were fewer.
    ASSERT_EQ(fresh.analytics.events.size(), c.reports.size());
    for (size_t i = 0; i < c.reports.size(); ++i) {
      EXPECT_EQ(fresh.analytics.events[i].first, c.reports[i].first);
      for (auto& [key, value] : c.reports[i].second) EXPECT_EQ(fresh.Param(i, key), value) << key;
    }
    EXPECT_EQ(fresh.g.Errors(), c.errors);
  }
}

TEST_F(LevelFlowTest, BootSendsAReturningPlayerToTheStoredLevelHeldToTheList) {
  const struct {
    int stored;
    int loads;
    std::string error;
  } cases[] = {
      {3, 3, ""},
      {4, 4, ""},
      {9, 4, "progress: stored LevelIndex 9 is outside the levels (scenes 2 to 4); loading scene 4"},
      {INT_MAX, 4, "progress: stored LevelIndex 2147483647 is outside the levels (scenes 2 to 4); loading scene 4"},
      {-3, 2, "progress: stored LevelIndex -3 is outside the levels (scenes 2 to 4); loading scene 2"},
      {0, 2, "progress: stored LevelIndex 0 is outside the levels (scenes 2 to 4); loading scene 2"},
      {1, 2, "progress: stored LevelIndex 1 is outside the levels (scenes 2 to 4); loading scene 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Set up by hand instead of with Play, because the boot scene holds just the SceneLoader
    // component. With 5 scenes the stored index is held to 2 to 4: 9 loads 4, and 0 loads 2.
    LevelScene boot;
    boot.store->SetInt("Intro", 1);
    boot.store->SetInt("LevelIndex", c.stored);
    boot.g.world.SetSceneListInfo({[] { return 5; }, [](int i) { return "Scene" + std::to_string(i); }});
    boot.g.world.SetSceneLoader([&boot](engine::World&, int i) { boot.loaded = i; });
    boot.g.LoadScene(R"([{"id": "boot", "components": [{"type": "Gameplay.LevelScripts.SceneLoader"}]}])");
    boot.g.RunFrames(1);
    EXPECT_EQ(boot.loaded, c.loads);
    EXPECT_EQ(boot.g.Errors(), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    EXPECT_EQ(boot.Stored("LevelIndex"), c.stored) << "the stored value is left for the next transition to replace";
  }
}

TEST_F(LevelFlowTest, RandomPhaseNeverRepeatsTheCurrentLevel) {
  Play(5, 8, {{"LevelIndex", 5}, {"LoopCount", 2}});
  // LoopCount 2 puts the game in the random phase, with six levels, scenes 2 to 7. If the current
  // one could come up one time in six, the chance of 200 draws missing it would be far below one
  // in a billion.
  for (int i = 0; i < 200; ++i) {
    int current = Stored("LevelIndex");
    flow().NextLevel();
    ASSERT_NE(Stored("LevelIndex"), current);
    ASSERT_GE(Stored("LevelIndex"), 2);
    ASSERT_LT(Stored("LevelIndex"), 8);
  }
}

TEST_F(LevelFlowTest, LevelSelectBuildsOneButtonPerLevelAndClampsTheJump) {
  Play(2, 11, {});
  std::vector<std::string> labels;
  // The coin counters are TextLabels too, so they are left out. 11 scenes less the two that aren't
  // levels leave 9 labels, and the ninth button leads to scene 10.
  for (auto* label : g.world.FindComponents<engine::TextLabel>())
    if (label->object().id() != "coins" && label->object().id() != "outline") labels.push_back(label->text());
  EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  auto buttons = g.world.FindComponents<engine::Button>();
  ASSERT_EQ(buttons.size(), 9u);
  buttons.back()->Click();
  Finish();
  EXPECT_EQ(loaded, 10);
}

TEST_F(LevelFlowTest, FailuresInsideTheGuardsAreLoggedAndTheTransitionGoesOn) {
  // Two failures at once: no PlayerMeta, and a report that throws. Both are logged, no send is
  // tried, and the next level still loads.
  Play(2, 5, {}, /*withPlayerMeta=*/false);
  analytics.failReport = true;
  flow().NextLevel();
  Finish();
  EXPECT_EQ(loaded, 3);
  EXPECT_EQ(Stored("TotalPlays"), 1) << "the writes before the failing report stay done";
  EXPECT_EQ(g.Errors(),
            (std::vector<std::string>{"PlayerMeta.instance: this scene has no PlayerMeta", "report refused"}));
  EXPECT_EQ(analytics.flushes, 0);

  LevelScene sendFails;
  sendFails.Play(2, 5, {});
  // Sending fails after an event was recorded. Two events and two error lines show that the first
  // failure doesn't stop the second event from being reported and sent.
  sendFails.analytics.failFlush = true;
  sendFails.flow().NextLevel();
  sendFails.Finish();
  EXPECT_EQ(sendFails.loaded, 3);
  EXPECT_EQ(sendFails.analytics.events.size(), 2u);
  EXPECT_EQ(sendFails.g.Errors(), (std::vector<std::string>{"send refused", "send refused"}));

  LevelScene restart;
  // A restart with no PlayerMeta reports nothing and leaves TotalPlays unwritten, yet still loads
  // the stored level 3.
  restart.Play(2, 5, {{"LevelIndex", 3}}, /*withPlayerMeta=*/false);
  restart.analytics.failFlush = true;
  restart.flow().RestartLevel();
  restart.Finish();
  EXPECT_EQ(restart.loaded, 3);
  EXPECT_EQ(restart.Stored("TotalPlays"), -1) << "restart failed before its write";
  EXPECT_EQ(restart.analytics.events.size(), 0u);
}

TEST_F(LevelFlowTest, CoinsAreStoredAndShownOnBothLabels) {
  Play(2, 5, {{"Coins", 10}});
  EXPECT_EQ(g.Get<engine::TextLabel>("coins").text(), "10");
  Gameplay::PlayerMeta::instance->AddCoins(5);
  EXPECT_EQ(Stored("Coins"), 15);
  EXPECT_EQ(g.Get<engine::TextLabel>("coins").text(), "15");
  EXPECT_EQ(g.Get<engine::TextLabel>("outline").text(), "15");
  // Showing the stored 10 at the start makes no coins event; the only one comes from AddCoins and
  // has the new balance, 15, not the 5 added.
  ASSERT_EQ(g.Trace("coins").size(), 1u);
  EXPECT_EQ(g.Trace("coins")[0]["value"], 15);
}

TEST_F(LevelFlowTest, CoinsHoldAtTheEndsOfInt) {
  // Sums past either end are held there: 2147483600 + 100 is 53 too high and gives INT_MAX. The
  // last row's two ends add up to -1, which fits and must come out exact.
  const struct {
    int stored, added, balance;
  } cases[] = {
      {2147483600, 100, INT_MAX},  {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN + 5, -10, INT_MIN},
      {INT_MIN, INT_MIN, INT_MIN}, {INT_MAX, INT_MIN, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.added));
    LevelScene t;
    t.Play(2, 5, {{"Coins", c.stored}});
    Gameplay::PlayerMeta::instance->AddCoins(c.added);
    EXPECT_EQ(t.Stored("Coins"), c.balance);
    EXPECT_EQ(t.g.Get<engine::TextLabel>("coins").text(), std::to_string(c.balance));
  }
}

TEST_F(LevelFlowTest, EnabledByPrefsHidesOnlyForASetFlag) {
  // The constructor has already linked this store to the world, so the flag is there for the load.
  // No frame runs, so hiding must happen while the scene loads.
  store->SetInt("zoneA", 1);
  g.LoadScene(R"([
    {"id": "blank", "components": [{"type": "Gameplay.Interactions.EnabledByPrefs", "enabledByPrefs": "  "}]},
    {"id": "unset", "components": [{"type": "Gameplay.Interactions.EnabledByPrefs", "enabledByPrefs": "zoneB"}]},
    {"id": "set", "components": [{"type": "Gameplay.Interactions.EnabledByPrefs", "enabledByPrefs": "zoneA"}]}])");
  EXPECT_TRUE(g.Find("blank").activeSelf());
  EXPECT_TRUE(g.Find("unset").activeSelf());
  EXPECT_FALSE(g.Find("set").activeSelf());
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST_F(LevelFlowTest, LevelLabels) {
  // The active label is the scene index less 1, plus 1 with nextScene, and goes back to 1 past the
  // last level: scene 4 of 5 gives 3, or 1 for next. The total is TotalNextLevel, or 1 when unset,
  // and adding 1 to INT_MAX must leave it there.
  struct Case {
    int scene;
    bool nextScene;
    Values stored;
    std::string active, total;
  } cases[] = {
      {2, false, {}, "1", "1"},  // fresh install
      {2, true, {}, "2", "2"},
      {4, true, {{"TotalNextLevel", 7}}, "1", "8"},  // after the last level wraps to 1
      {4, false, {{"TotalNextLevel", 7}}, "3", "7"},
      {3, true, {{"TotalNextLevel", INT_MAX}}, "3", "2147483647"},
  };
  for (const Case& c : cases) {
    LevelScene t;
    for (auto& [k, v] : c.stored) t.store->SetInt(k, v);
    t.g.world.SetSceneListInfo({[] { return 5; }, [](int) { return std::string("S"); }});
    std::string next = c.nextScene ? "true" : "false";
    t.g.LoadScene(R"([
      {"id": "a", "components": [{"type": "UiRect"}, {"type": "TextLabel"}, {"type": "GetActiveSceneIndex", "nextScene": )" +
                  next + R"(}]},
      {"id": "b", "components": [{"type": "UiRect"}, {"type": "TextLabel"}, {"type": "GetTotalNextLevel", "nextScene": )" +
                  next + R"(}]}])");
    // Set between the load and the frame, so that the frame runs with this scene active.
    t.g.world.SetActiveScene(c.scene, "S");
    t.g.RunFrames(1);
    EXPECT_EQ(t.g.Get<engine::TextLabel>("a").text(), c.active) << "scene " << c.scene;
    EXPECT_EQ(t.g.Get<engine::TextLabel>("b").text(), c.total) << "scene " << c.scene;
  }
}

}  // namespace
}  // namespace game::testing
