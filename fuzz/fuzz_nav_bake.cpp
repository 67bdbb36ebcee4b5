// Arbitrary bytes as a navigation mesh bake (assets/scenes/<scene>.nav). The reader must refuse
// a bad file with one NavBakeError line; what it accepts must make a Detour mesh (or a one-line
// NavMeshError) that answers queries without reading out of bounds. Most mutated inputs fail
// the checksum at once, so each input is also read with its checksum made right: that is what
// lets the fuzzer reach the counts and indices behind it.
#include <DetourNavMeshQuery.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/navigation/nav_bake.hpp"
#include "engine/navigation/nav_mesh.hpp"
#include "fuzz/fuzz_input.hpp"

namespace {

// What the game asks of a mesh, from its walkable bounds' corners and centre to each other:
// the nearest point, the nearest reachable one, and the path between them along the links.
void Query(const engine::NavMesh& mesh, const engine::NavMeshData& data) {
  const engine::Bounds& b = data.walkable;
  const dtQueryFilter filter;
  std::array<dtPolyRef, 64> path;
  std::array<float, 3 * 64> corners;
  for (engine::Vec3 from : {b.min, b.max, b.center()}) {
    const std::optional<engine::NavPoint> start = mesh.FindNearestAnywhere(from);
    if (!start) continue;
    for (engine::Vec3 to : {b.min, b.max, b.center()}) {
      const std::optional<engine::NavPoint> end = mesh.NearestReachable(start->poly, to);
      if (!end) continue;
      int polygons = 0, cornerCount = 0;
      mesh.query().findPath(start->poly, end->poly, &start->position.x, &end->position.x, &filter, path.data(),
                            &polygons, static_cast<int>(path.size()));
      if (polygons > 0)
        mesh.query().findStraightPath(&start->position.x, &end->position.x, path.data(), polygons, corners.data(),
                                      nullptr, nullptr, &cornerCount, static_cast<int>(path.size()));
    }
  }
}

void Read(const std::string& bytes) {
  const auto file = fuzz::WriteInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "Fuzzed.nav");
  try {
    const std::optional<engine::NavBake> bake = engine::ReadNavBake(file);
    if (!bake) {
      std::fprintf(stderr, "fuzz: the bake reader found no file at %s\n", file.c_str());
      std::abort();
    }
    Query(*engine::NavMesh::FromData(bake->data), bake->data);
  } catch (const engine::NavBakeError& e) {
    fuzz::RequireOneLine(e.what(), "a bake refusal");
  } catch (const engine::NavMeshError& e) {
    fuzz::RequireOneLine(e.what(), "a refusal of baked data");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Read(bytes);
  if (bytes.size() < engine::kNavBakeHeaderBytes) return 0;
  engine::SealNavBake(bytes);
  Read(bytes);
  return 0;
}
