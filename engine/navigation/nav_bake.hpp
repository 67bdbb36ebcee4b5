#pragma once
// A navigation mesh baked ahead of time: the data the Recast build makes of a scene's boxes, in
// a file beside the scene (pig.json, pig.nav), keyed by a hash of exactly what decides that
// data: the boxes the loaded scene's colliders make (templates and parents included), the
// settings and the build's version. A load whose boxes give another key does not use the bake
// but builds the mesh; a scene edit that moves no floor or obstacle (a sound, a script) keeps it.
//
// The file, little-endian: "HNAV", the format version (u32), the key (u64), the checksum (u64,
// FNV-1a of every byte after the header), then the NavMeshData: the settings, origin, tile
// size, grid, walkable bounds and each tile's bounds, vertices, polygons and detail mesh, each
// list after its count. A file is outside data: the reader checks every count and index, so
// that what it returns is safe to hand to Detour.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/navigation/nav_mesh_data.hpp"

namespace engine {

// A bake file that cannot be used: the message says why (without the file's name).
class NavBakeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct NavBake {
  uint64_t key = 0;
  NavMeshData data;
};

inline constexpr size_t kNavBakeHeaderBytes = 24;
// Far beyond the bake of any level the game holds (a few kilobytes): a larger file is refused
// before it is read.
inline constexpr uintmax_t kMaxNavBakeBytes = 16 << 20;

// Where the bake of a scene file lives.
std::filesystem::path NavBakeFileFor(const std::filesystem::path& sceneFile);

// The key of what the build makes its data from: the same boxes in the same order with the
// same settings give the same key, on every machine.
uint64_t NavBakeKey(std::span<const NavBox> boxes, const NavMeshSettings& settings);

// The file's bytes; the same key and data always give the same bytes.
std::string EncodeNavBake(uint64_t key, const NavMeshData& data);
// Throws NavBakeError when the bytes are not a whole, undamaged bake of this format.
NavBake DecodeNavBake(std::string_view bytes);
// The bake in `file`; nothing when there is no such file. Throws NavBakeError when there is
// one that cannot be read or decoded.
std::optional<NavBake> ReadNavBake(const std::filesystem::path& file);
// Writes into the header the checksum of what follows it (bytes of at least
// kNavBakeHeaderBytes): what makes a file of edited bytes pass the checksum, for tests.
void SealNavBake(std::string& bytes);

// The bake of the boxes, or nothing when they leave nothing to walk on (no file is wanted).
std::optional<std::string> BakeNavMesh(std::span<const NavBox> boxes, const NavMeshSettings& settings);

}  // namespace engine
