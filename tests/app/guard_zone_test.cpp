#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_haunt.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Outcome {
  std::vector<Json> trace;
  Json state;
};

// One headless run of the guard fixture, keeping its progress in `data` between runs.
Outcome RunGuardZone(const fs::path& dir, const std::string& name) {
  RunResult r = RunHaunt("--headless --data-dir " + (dir / "data").string() + " --scene " + SourceDir() +
                         "/tests/fixtures/scenes/guard_zone.json --seconds 6 --trace " +
                         (dir / (name + ".jsonl")).string() + " --dump-state " + (dir / (name + ".json")).string());
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  return {ReadJsonLines(dir / (name + ".jsonl")), Json::parse(std::ifstream(dir / (name + ".json")))};
}

// kind, object and value of the events of the kinds a level's timeline is checked by.
std::vector<std::string> Timeline(const std::vector<Json>& trace, const std::string& object) {
  std::vector<std::string> out;
  for (const Json& e : trace) {
    if (e["object"] != object) continue;
    std::string line = e["kind"].get<std::string>();
    for (const char* key : {"param", "value", "target"})
      if (e.contains(key)) line += " " + (e[key].is_string() ? e[key].get<std::string>() : e[key].dump());
    out.push_back(line);
  }
  return out;
}

bool ActiveSelf(const Json& state, const std::string& id) {
  for (const Json& o : state["objects"])
    if (o["id"] == id) return o["active"];
  ADD_FAILURE() << "no object " << id;
  return false;
}

// The guard patrols; the runner lingers in his zone and is caught: the guard, stopped where
// he walked, aims; the shot plays, and the lose screen's sound. The zone remembers the catch
// and is gone the next time.
TEST(GuardZoneTest, ALingeringBodyIsCaughtAndTheZoneIsGoneOnTheNextRun) {
  fs::path dir = FreshFolder("guard_zone");
  Outcome first = RunGuardZone(dir, "first");
  EXPECT_EQ(
      Timeline(first.trace, "guard"),
      (std::vector<std::string>{"trigger Idle", "agent destination postA", "trigger Move", "trigger Move",
                                "trigger Move", "agent stop", "agent destination postB", "trigger Move",
                                "trigger Aiming", "enabled false", "trigger Move", "trigger Move", "agent stop"}));
  EXPECT_EQ(Timeline(first.trace, "zone"), (std::vector<std::string>{"zone runner"}));
  EXPECT_EQ(Timeline(first.trace, "zone/shot"), (std::vector<std::string>{"particle play", "sound shot"}));
  EXPECT_EQ(Timeline(first.trace, "hud/loseScreen"), (std::vector<std::string>{"active true", "sound lose"}));
  EXPECT_FALSE(ActiveSelf(first.state, "runner"));
  EXPECT_EQ(first.state["settings"]["GuardZoneCaught"], 1);

  Outcome second = RunGuardZone(dir, "second");
  EXPECT_FALSE(ActiveSelf(second.state, "zone"));
  EXPECT_TRUE(ActiveSelf(second.state, "runner"));
  EXPECT_TRUE(Timeline(second.trace, "hud/loseScreen").empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace apptest
