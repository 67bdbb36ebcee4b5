// Guards on patrol and the zones they watch: 100 walkers go back and forth between two posts
// (each arrival asks its route for the next one), and in each of 100 hazard zones a body tagged
// "Player" stays without ever staying long enough. Every frame runs the navigation crowd,
// the walkers' moving tests, the zones' stay timers and the stops with their hooks and timers.
// "per_guard" is the frame time per guard and zone. "allocs/frame" is about 1 today, all of it
// from the arrivals' scene-bound hook entries, which EventHook::Invoke copies on every call (a
// scene entry is too big for std::function's small buffer); the same routes with hooks added
// in code make 0.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/register_all.hpp"
#include "support/alloc_counter.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kGuards = 100;
constexpr float kFrameTime = 1.f / 60.f;
constexpr int kWarmUpFrames = 600;  // every guard has stopped and set off again

// Guard i patrols x = ±4 on row z = 3i; its zone and the body in it sit 12 units aside.
std::string PatrolScene() {
  std::string objects = R"({"id": "floor", "position": [6, 0, 150], "components": [{"type": "BoxCollider",
      "center": [0, -0.5, 0], "size": [40, 1, 320], "navigation": "walkable"}]})";
  for (int i = 0; i < kGuards; ++i) {
    const std::string n = std::to_string(i), z = std::to_string(3 * i);
    objects += R"(,
      {"id": "a)" +
               n + R"(", "position": [-4, 0, )" + z + R"(]}, {"id": "b)" + n + R"(", "position": [4, 0, )" + z + R"(]},
      {"id": "g)" +
               n + R"(", "position": [4, 0, )" + z + R"(], "components": [
        {"type": "RigidBody", "isKinematic": true}, {"type": "CapsuleCollider", "center": [0, 0.9, 0]},
        {"type": "NavAgent", "speed": 4, "stoppingDistance": 0.2}, {"type": "Animator"},
        {"type": "Gameplay.SetAnimationTrigger", "ani": "@g)" +
               n + R"("},
        {"type": "Movement.NavMeshAgentMoving", "agent": "@g)" +
               n + R"(", "ani": "@g)" + n + R"(", "destination": "@a)" + n + R"(",
         "OnAnimationStop": [{"target": "@g)" +
               n + R"(:Movement.GetNextWaypoint", "method": "SetNextWaypoint"}]},
        {"type": "Movement.GetNextWaypoint", "waypoints": ["@a)" +
               n + R"(", "@b)" + n + R"("]}]},
      {"id": "zone)" +
               n + R"(", "position": [12, 0, )" + z + R"(], "components": [
        {"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [2, 2, 2]},
        {"type": "Gameplay.Interactions.DeadZoneTrigger", "inTime": 1e9, "SetAimTrigger": "@g)" +
               n + R"(", "agent": "@g)" + n + R"("}]},
      {"id": "body)" +
               n + R"(", "tag": "Player", "position": [12, 0, )" + z + R"(], "components": [
        {"type": "RigidBody", "isKinematic": true}, {"type": "CapsuleCollider", "center": [0, 0.9, 0]}]})";
  }
  return R"({"name": "Patrol", "objects": [)" + objects + "]}";
}

void BM_PatrolFrame(benchmark::State& state) {
  const fs::path file = fs::temp_directory_path() / "haunt_patrol_bench.json";
  std::ofstream(file) << PatrolScene();
  engine::Registry registry;
  game::RegisterAllTypes(registry);
  engine::World world;
  game::InstallServices(world, ".");
  engine::SceneLoader loader(registry, ".");
  loader.Load(world, file, -1);
  fs::remove(file);
  for (int i = 0; i < kWarmUpFrames; ++i) world.Frame(kFrameTime);
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) world.Frame(kFrameTime);
  state.counters["per_guard"] =
      benchmark::Counter(kGuards, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs/frame"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
  world.UnloadScene();
}
BENCHMARK(BM_PatrolFrame);

}  // namespace
