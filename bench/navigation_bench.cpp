// Navigation on a 60 × 60 level with 20 obstacles.
// Mesh build: BM_BuildFloorOnly is the bare floor (the Recast pipeline's fixed cost at this
// size); BM_Build20Obstacles adds the obstacles (goal: 7 ms); BM_SceneRebuild is what a scene
// load pays: collecting the colliders, the build and a new crowd.
// Crowd: BM_RawCrowdUpdate is dtCrowd::update alone on the same mesh with every agent walking;
// BM_NavigationStep is NavigationSystem::Step for the same agents (parameters, braking,
// remaining distance, transforms). "per_agent" is the time per agent; "allocs/frame" must
// stay 0 for the runtime.
#include <DetourCrowd.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/navigation/nav_agent.hpp"
#include "engine/navigation/nav_bake.hpp"
#include "engine/navigation/nav_mesh.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/physics/box_collider.hpp"
#include "support/alloc_counter.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Collider;
using engine::NavBox;
using engine::Vec3;

constexpr float kFrame = 1.f / 60.f;
constexpr int kWarmUpFrames = 120;
constexpr int kGoalCount = 64;

// One box of the level. Both the mesh input (BoxesOf) and the world's colliders (AddLevel) are
// made from it, so the direct builds and the scene rebuilds work on the same geometry.
struct Block {
  Vec3 center, size;
  Collider::NavArea area;
};

// Centred half its thickness below zero, so the walkable top lies at y = 0, the height at which
// goals and starts are given.
const Block kFloor{{0.f, -0.5f, 0.f}, {60.f, 1.f, 60.f}, Collider::NavArea::Walkable};

// The floor, and 20 blocks and walls in a loose 5 × 4 grid, of mixed sizes and heights.
std::vector<Block> Level() {
  std::vector<Block> blocks{kFloor};
  for (int i = 0; i < 20; ++i) {
    // Integer remainders and divisions make the level the same on each run. For i = 7 the size is
    // (2, 2.7, 5) and the centre (0, 1.35, -7): column 2, row 1. Half the height as the centre's y
    // stands the block on the floor.
    Vec3 size(1.f + float(i % 3), 0.3f + float(i % 4) * 0.8f, 1.f + float((i * 7) % 5));
    Vec3 center(-22.f + 11.f * float(i % 5), size.y * 0.5f, -20.f + 13.f * float(i / 5));
    blocks.push_back({center, size, Collider::NavArea::Obstacle});
  }
  return blocks;
}

std::vector<NavBox> BoxesOf(const std::vector<Block>& blocks) {
  std::vector<NavBox> boxes;
  for (const Block& b : blocks) boxes.push_back(NavBox::Aligned(b.center, b.size, b.area));
  return boxes;
}

void AddLevel(engine::World& world) {
  for (const Block& b : Level()) {
    engine::Object& o = world.CreateObject("block");
    o.transform().SetPosition(b.center);
    auto& collider = o.AddComponent<engine::BoxCollider>();
    collider.SetSize(b.size);
    collider.SetNavArea(b.area);
  }
}

// Points spread over the level, in a fixed scrambled order.
std::vector<Vec3> Goals() {
  std::vector<Vec3> goals;
  unsigned seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps, so the sequence is well defined and repeatable. The shift drops
    // the low bits, which repeat quickly in such a generator. The first draw gives 4438, hence
    // 0.4438.
    seed = seed * 1103515245u + 12345u;
    return float((seed >> 8) % 10000) / 10000.f;
  };
  // Braces evaluate left to right, so x takes its draw before z; the first x is -27 + 54 × 0.4438
  // ≈ -3.03. Points keep 3 units from the floor's edge but may fall inside an obstacle.
  for (int i = 0; i < kGoalCount; ++i) goals.push_back({-27.f + 54.f * next(), 0.f, -27.f + 54.f * next()});
  return goals;
}

// Rows of 14, 4 units apart: agent 99 is in column 1 of row 7, at (-22, 0, 2).
Vec3 StartFor(int i) { return {-26.f + 4.f * float(i % 14), 0.f, -26.f + 4.f * float(i / 14)}; }

void BM_BuildFloorOnly(benchmark::State& state) {
  std::vector<NavBox> boxes = BoxesOf({kFloor});
  for (auto _ : state) benchmark::DoNotOptimize(engine::NavMesh::Build(boxes, {}));
}
BENCHMARK(BM_BuildFloorOnly)->Unit(benchmark::kMillisecond);

void BM_Build20Obstacles(benchmark::State& state) {
  std::vector<NavBox> boxes = BoxesOf(Level());
  int polygons = 0;
  // The mesh is also destroyed within the iteration, so freeing it is part of the measured time.
  for (auto _ : state) {
    auto mesh = engine::NavMesh::Build(boxes, {});
    polygons = mesh->polygonCount();
  }
  state.counters["polygons"] = polygons;
}
BENCHMARK(BM_Build20Obstacles)->Unit(benchmark::kMillisecond);

void BM_SceneRebuild(benchmark::State& state) {
  engine::World world;
  AddLevel(world);
  engine::NavigationSystem& navigation = engine::InstallNavigation(world);
  for (auto _ : state) navigation.Rebuild();
}
BENCHMARK(BM_SceneRebuild)->Unit(benchmark::kMillisecond);

void BM_SceneRebuildBaked(benchmark::State& state) {
  // The process id keeps runs going on at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("haunt_navigation_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  engine::World world;
  AddLevel(world);
  engine::NavigationSystem& navigation = engine::InstallNavigation(world);
  world.SetActiveScene(0, "level", dir / "level.json");
  // The stream is a temporary, closed at the end of this statement, so the bake is completely on
  // disk before Rebuild looks for it. It uses the system's own settings and the world's own boxes.
  // The scene file itself is not written; its path serves to derive the bake's.
  std::ofstream(engine::NavBakeFileFor(dir / "level.json"), std::ios::binary)
      << *engine::BakeNavMesh(engine::CollectNavBoxes(world), navigation.settings());
  navigation.Rebuild();
  // After an error the timed loop below runs no iterations, but execution goes on to remove the
  // directory.
  if (!navigation.meshIsBaked()) state.SkipWithError("the bake was not read");
  for (auto _ : state) navigation.Rebuild();
  state.counters["bytes"] = double(fs::file_size(engine::NavBakeFileFor(dir / "level.json")));
  fs::remove_all(dir);
}
BENCHMARK(BM_SceneRebuildBaked)->Unit(benchmark::kMillisecond);

// ---- crowd

void ReportPerAgent(benchmark::State& state, int agents) {
  // The two flags together give time ÷ (iterations × agents): 100 agents in a 200 µs frame report
  // 2 µs.
  state.counters["per_agent"] =
      benchmark::Counter(double(agents), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RawCrowdUpdate(benchmark::State& state) {
  const int agentCount = int(state.range(0));
  std::vector<NavBox> boxes = BoxesOf(Level());
  auto mesh = engine::NavMesh::Build(boxes, {});
  dtCrowd* crowd = dtAllocCrowd();
  crowd->init(engine::NavigationSystem::kMaxAgents, 1.f, &mesh->detour());
  // Zeroed first, so the fields not set below, such as the filter and avoidance types, select
  // entry 0.
  dtCrowdAgentParams params{};
  params.radius = 0.4f;
  params.height = 1.8f;
  params.maxAcceleration = 8.f;
  params.maxSpeed = 3.5f;
  params.collisionQueryRange = params.radius * 12.f;
  params.pathOptimizationRange = params.radius * 30.f;
  params.separationWeight = 2.f;
  params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                       DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  std::vector<Vec3> goals = Goals();
  std::vector<int> goalOf(agentCount);
  // Advances before use and wraps at the end: an agent set to goal 63 goes to goal 0. The agent
  // number doubles as the crowd's index, since addAgent takes the first free slot and no agent is
  // removed.
  auto retarget = [&](int i) {
    goalOf[i] = (goalOf[i] + 1) % kGoalCount;
    // The crowd needs a polygon as well as a point, so the goal is snapped to the mesh.
    auto goal = mesh->FindNearestAnywhere(goals[goalOf[i]]);
    crowd->requestMoveTarget(i, goal->poly, &goal->position.x);
  };
  for (int i = 0; i < agentCount; ++i) {
    auto start = mesh->FindNearestAnywhere(StartFor(i));
    crowd->addAgent(&start->position.x, &params);
    goalOf[i] = i % kGoalCount;
    retarget(i);
  }
  auto frame = [&] {
    crowd->update(kFrame, nullptr);
    for (int i = 0; i < agentCount; ++i) {
      const dtCrowdAgent* agent = crowd->getAgent(i);
      Vec3 at(agent->npos[0], agent->npos[1], agent->npos[2]);
      // targetPos is the snapped goal, so an agent whose goal lay inside an obstacle can still
      // arrive. New requests are part of the timed frame.
      if (glm::distance(at, Vec3(agent->targetPos[0], agent->targetPos[1], agent->targetPos[2])) < 0.5f) retarget(i);
    }
  };
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  for (auto _ : state) frame();
  ReportPerAgent(state, agentCount);
  // The crowd refers to the mesh, so it goes first; the mesh is released when the function
  // returns.
  dtFreeCrowd(crowd);
}
BENCHMARK(BM_RawCrowdUpdate)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_NavigationStep(benchmark::State& state) {
  const int agentCount = int(state.range(0));
  engine::World world;
  AddLevel(world);
  engine::NavigationSystem& navigation = engine::InstallNavigation(world);
  std::vector<engine::NavAgent*> agents;
  for (int i = 0; i < agentCount; ++i) {
    engine::Object& o = world.CreateObject("walker");
    o.transform().SetPosition(StartFor(i));
    agents.push_back(&o.AddComponent<engine::NavAgent>());
  }
  // Runs once the blocks and agents are in the world and before the first destination is set.
  navigation.Rebuild();
  std::vector<Vec3> goals = Goals();
  std::vector<int> goalOf(agentCount);
  // Same goal order as in BM_RawCrowdUpdate, so the two benchmarks send agent i to the same points
  // in turn.
  auto retarget = [&](int i) {
    goalOf[i] = (goalOf[i] + 1) % kGoalCount;
    agents[i]->SetDestination(goals[goalOf[i]]);
  };
  for (int i = 0; i < agentCount; ++i) {
    goalOf[i] = i % kGoalCount;
    retarget(i);
  }
  auto frame = [&] {
    navigation.Step(kFrame);
    for (int i = 0; i < agentCount; ++i)
      if (agents[i]->remainingDistance() < 0.5f) retarget(i);
  };
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  // Read after the warm-up, so buffers that grow in the first frames don't count; allocations made
  // by SetDestination on arrival do.
  uint64_t allocations = bench::AllocationCount();
  for (auto _ : state) frame();
  state.counters["allocs/frame"] =
      benchmark::Counter(double(bench::AllocationCount() - allocations) / double(state.iterations()));
  ReportPerAgent(state, agentCount);
}
BENCHMARK(BM_NavigationStep)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
