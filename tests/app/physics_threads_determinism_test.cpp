#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "run_haunt.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Outputs {
  std::string trace;
  std::string state;
};

// One headless run with HAUNT_PHYSICS_THREADS at `threads`, on fresh progress.
Outputs RunWithPhysicsThreads(int threads, const std::string& args) {
  const fs::path dir = FreshFolder("physics_threads_" + std::to_string(threads));
  ::setenv("HAUNT_PHYSICS_THREADS", std::to_string(threads).c_str(), 1);
  const RunResult r = RunHaunt("--headless " + args + " --data-dir " + (dir / "data").string() + " --trace " +
                               (dir / "t.jsonl").string() + " --dump-state " + (dir / "s.json").string());
  ::unsetenv("HAUNT_PHYSICS_THREADS");
  EXPECT_EQ(r.exitCode, 0) << threads << " threads: " << r.stderrText;
  Outputs out{Contents(dir / "t.jsonl"), Contents(dir / "s.json")};
  fs::remove_all(dir);
  return out;
}

// The same run at 1, 2 and 4 physics threads: the same trace and final state, byte for byte.
void ExpectSameAtEveryThreadCount(const std::string& args) {
  const Outputs one = RunWithPhysicsThreads(1, args);
  ASSERT_FALSE(one.trace.empty());
  ASSERT_FALSE(one.state.empty());
  for (int threads : {2, 4}) {
    const Outputs many = RunWithPhysicsThreads(threads, args);
    EXPECT_TRUE(many.trace == one.trace) << threads << " threads: the trace differs";
    EXPECT_TRUE(many.state == one.state) << threads << " threads: the final state differs";
  }
}

// Levels where bodies are pushed, blown, knocked down and carried off.
class PhysicsThreadsWalkthroughTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PhysicsThreadsWalkthroughTest, PlaysTheSameAtAnyThreadCount) {
  const std::string file = GetParam();
  const std::string scene = file.substr(0, file.find_first_of("-."));
  ExpectSameAtEveryThreadCount("--scene " + scene + " --seconds 30 --input " + SourceDir() + "/assets/walkthroughs/" +
                               file);
}

INSTANTIATE_TEST_SUITE_P(Levels, PhysicsThreadsWalkthroughTest,
                         ::testing::Values("hall_one.json", "stairs.json", "metro.json", "ship.json"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                           return fs::path(test.param).stem().string();
                         });

// A crowd of 400 steered characters walked into a wall and along it, so that they pile up and
// push each other: enough pairs and islands for every thread to have a share of each step.
TEST(PhysicsThreadsTest, ACrowdPlaysTheSameAtAnyThreadCount) {
  const fs::path dir = FreshFolder("physics_threads_crowd");
  {
    std::ofstream scene(dir / "crowd.json");
    scene << R"({"name": "Crowd", "objects": [
{"id": "floor", "components": [{"type": "BoxCollider", "center": [0, -0.5, 0], "size": [80, 1, 80]}]},
{"id": "wall", "position": [16, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 80]}]})";
    for (int i = 0; i < 400; ++i) {
      scene << ",\n{\"id\": \"b" << i << "\", \"position\": [" << -12.0 + 1.1 * (i % 20) << ", 0.9, "
            << -11.0 + 1.1 * (i / 20) << R"(], "components": [
  {"type": "RigidBody", "mass": 1, "freezeRotation": true},
  {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8},
  {"type": "Input.AxisToVector"}, {"type": "Input.TouchToVector"}, {"type": "Movement.CharacterMovement"}]})";
    }
    scene << "\n]}\n";
    std::ofstream input(dir / "input.json");
    input << R"({"events": [{"t": 0, "axis": {"Horizontal": 1, "Vertical": 0}},
                            {"t": 2.5, "axis": {"Horizontal": 0.6, "Vertical": 0.8}}]})";
  }
  ExpectSameAtEveryThreadCount("--scene " + (dir / "crowd.json").string() + " --seconds 4 --input " +
                               (dir / "input.json").string());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace apptest
