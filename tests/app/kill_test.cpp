#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/trace.hpp"
#include "engine/platform/settings_store.hpp"
#include "run_haunt.hpp"

extern char** environ;

namespace apptest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr int kExtraWins = 40;
constexpr int kKills = 20;

// The first run's walkthrough (boot, intro, the level won, Next), then a quick run of further
// wins, so that most of the run is spent in level transitions.
fs::path WriteInput(const fs::path& dir) {
  Json input = Json::parse(std::ifstream(SourceDir() + "/assets/walkthroughs/first_run.json"));
  Json& events = input["events"];
  const double after = events.back()["t"].get<double>() + 0.5;
  for (int i = 0; i < kExtraWins; ++i) {
    events.push_back({{"t", after + i * 0.05},
                      {"call", {{"target", "@hud:Gameplay.LevelScripts.LoadNextLevel"}, {"method", "NextLevel"}}}});
  }
  const fs::path file = dir / "input.json";
  std::ofstream(file) << input.dump();
  return file;
}

// Starts the game on `dataDir`, with its output thrown away.
pid_t StartHaunt(const fs::path& dataDir, const fs::path& input) {
  const std::string exe = HAUNT_EXE, data = dataDir.string(), script = input.string();
  std::vector<const char*> argv = {exe.c_str(), "--headless",   "--data-dir", data.c_str(),
                                   "--input",   script.c_str(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, exe.c_str(), &quiet, nullptr, const_cast<char**>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&quiet);
  return failed ? -1 : pid;
}

struct Progress {
  std::vector<std::pair<std::string, int>> values;
  std::vector<std::string> problems;  // the store's own complaints on opening it
};

Progress ReadProgress(const fs::path& dataDir) {
  engine::Time time;
  engine::Trace trace{time};
  engine::ErrorLog log{trace};
  log.SetEcho(false);
  Progress progress;
  progress.values = engine::SettingsStore::Open(dataDir, &log)->All();
  progress.problems = log.lines();
  return progress;
}

// The scene-list index of the last level (levels run from index 2).
int LastLevelIndex() {
  const Json list = Json::parse(std::ifstream(SourceDir() + "/assets/scenes/scenes.json"));
  return static_cast<int>(list["scenes"].size()) - 1;
}

// What each transition of this run keeps true of the store; "" when all of it holds. Boot
// writes Intro; the intro writes LevelIndex 2 and TotalNextLevel 1; the k-th win writes the
// level it leads to, the furthest level reached, TotalPlays k and TotalNextLevel k + 1 (and,
// when it ends a pass through the levels, LoopCount), all in one transition.
std::string BrokenRelation(const std::vector<std::pair<std::string, int>>& values) {
  const std::map<std::string, int> stored(values.begin(), values.end());
  auto has = [&](const char* key) { return stored.count(key) > 0; };
  auto v = [&](const char* key) { return has(key) ? stored.at(key) : 0; };
  if (has("LevelIndex") != has("TotalNextLevel")) return "LevelIndex and TotalNextLevel not written together";
  if (has("LevelIndex") && v("Intro") != 1) return "a level was reached before Intro was set";
  if (has("TotalPlays") != has("MaxLevelIndex")) return "TotalPlays and MaxLevelIndex not written together";
  if (has("LoopCount") && !has("TotalPlays")) return "a pass ended with no win stored";
  if (has("TotalPlays") && !has("LevelIndex")) return "a win stored without its level";
  static const int lastLevel = LastLevelIndex();
  auto isLevel = [&](const char* key) { return v(key) >= 2 && v(key) <= lastLevel; };
  if (has("LevelIndex") && !isLevel("LevelIndex")) return "LevelIndex is not a level";
  if (has("TotalPlays") && !isLevel("MaxLevelIndex")) return "a win stored no level";
  if (has("TotalNextLevel") && v("TotalNextLevel") != v("TotalPlays") + 1)
    return "TotalNextLevel is not TotalPlays + 1";
  return "";
}

std::string Describe(const std::vector<std::pair<std::string, int>>& values) {
  std::string text;
  for (const auto& [key, value] : values) text += key + "=" + std::to_string(value) + " ";
  return text;
}

TEST(KillTest, AFirstRunKilledAtRandomMomentsLeavesEveryTransitionWholeInTheStore) {
  const fs::path dir = FreshFolder("kill");
  const fs::path input = WriteInput(dir);

  // An uninterrupted run: what a whole run stores, and how long one lasts.
  const auto started = Clock::now();
  const pid_t whole = StartHaunt(dir / "whole", input);
  ASSERT_GT(whole, 0);
  int status = 0;
  waitpid(whole, &status, 0);
  const auto runLength = Clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const Progress finished = ReadProgress(dir / "whole");
  ASSERT_EQ(BrokenRelation(finished.values), "") << Describe(finished.values);
  std::map<std::string, int> last(finished.values.begin(), finished.values.end());
  ASSERT_EQ(last["TotalPlays"], 1 + kExtraWins) << Describe(finished.values);

  std::mt19937 random(20261223);
  const auto runMicros = std::chrono::duration_cast<std::chrono::microseconds>(runLength).count();
  std::uniform_int_distribution<long> moment(0, runMicros);
  for (int kill = 0; kill < kKills; ++kill) {
    const fs::path dataDir = dir / ("killed" + std::to_string(kill));
    const pid_t pid = StartHaunt(dataDir, input);
    ASSERT_GT(pid, 0);
    const long at = moment(random);
    std::this_thread::sleep_for(std::chrono::microseconds(at));
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);

    if (!fs::exists(dataDir)) continue;  // killed before it made its data folder: nothing stored
    const Progress progress = ReadProgress(dataDir);
    EXPECT_EQ(progress.problems, std::vector<std::string>{}) << "kill " << kill << " at " << at << " us";
    EXPECT_EQ(BrokenRelation(progress.values), "")
        << "kill " << kill << " at " << at << " us: " << Describe(progress.values);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace apptest
