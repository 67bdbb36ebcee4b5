#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "run_haunt.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Runs a fixture scene with its input script for `seconds`; returns the trace.
std::vector<Json> RunFixture(const std::string& scene, const std::string& input, double seconds, Json* state) {
  fs::path dir = FreshFolder(scene);
  RunResult r = RunHaunt("--headless --data-dir " + (dir / "data").string() + " --scene " + SourceDir() +
                         "/tests/fixtures/scenes/" + scene + ".json --input " + SourceDir() + "/tests/fixtures/" +
                         input + " --seconds " + std::to_string(seconds) + " --trace " + (dir / "t.jsonl").string() +
                         " --dump-state " + (dir / "s.json").string());
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  std::vector<Json> trace = ReadJsonLines(dir / "t.jsonl");
  if (state) *state = Json::parse(std::ifstream(dir / "s.json"));
  fs::remove_all(dir);
  return trace;
}

std::vector<std::string> Summary(const std::vector<Json>& trace) {
  std::vector<std::string> out;
  for (const Json& e : trace) {
    if (e["kind"] == "scene" || e["kind"] == "settings") continue;
    std::string line = e["kind"].get<std::string>() + " " + e["object"].get<std::string>();
    if (e.contains("param")) line += " " + e["param"].get<std::string>();
    if (e.contains("value")) line += " " + e["value"].dump();
    out.push_back(line);
  }
  return out;
}

// A floor, a wall across the way, an agent sent behind it, and a trigger gate there.
TEST(FixtureScenesTest, AnAgentWalksAroundTheWallIntoTheTrigger) {
  Json state;
  std::vector<Json> trace = RunFixture("walker", "input_walk.json", 6, &state);
  EXPECT_EQ(Summary(trace), (std::vector<std::string>{"active flag true"}));
  for (const Json& o : state["objects"])
    if (o["id"] == "walker") {
      EXPECT_NEAR(o["position"][2].get<double>(), 5.0, 0.5) << o.dump();
      EXPECT_NEAR(o["position"][0].get<double>(), 0.0, 0.5) << o.dump();
    }
}

// A button clicked from the script sets a character dancing and fires a gun whose bullets
// hit a target.
TEST(FixtureScenesTest, AScriptedClickAnimatesAndShootsAndTheHitLands) {
  std::vector<Json> trace = RunFixture("showcase", "input_showcase.json", 2, nullptr);
  EXPECT_EQ(Summary(trace), (std::vector<std::string>{"click startButton", "trigger dancer ChickenDance",
                                                      "particle gun \"play\"", "active bullseye false"}));
}

}  // namespace
}  // namespace apptest
