#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Registry;
class RefResolver;

// One keyframe of a clip: the local pose channels it gives at time t (seconds from the
// clip's start). A channel a key leaves out is interpolated across that key.
struct ClipKey {
  float t = 0.f;
  std::optional<Vec3> position;
  std::optional<Vec3> rotation;  // Euler degrees, interpolated as numbers: 0 -> 360 is a full turn
  std::optional<Vec3> scale;
};

// Scene form of a key: {"t": 0.5, "position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z]}.
void ReadField(const nlohmann::ordered_json& v, ClipKey& out, const RefResolver& r);

// Plays its one clip ("keys") on its object's local pose, linearly between keys. A channel
// is driven only between its first and last key and holds the nearest key's value
// outside them; channels no key gives are left alone. Reaching the end leaves the end pose
// and stops, unless "loop".
class ClipPlayer final : public Component {
 public:
  static constexpr std::string_view kTypeName = "ClipPlayer";
  static void Bind(Registry& r);

  // From the start, also when already playing.
  void Play();
  // Leaves the pose where it is.
  void Stop();
  bool isPlaying() const { return playing_; }
  float time() const { return time_; }
  // Time of the last key.
  float length() const { return keys_.empty() ? 0.f : keys_.back().t; }

  void SetKeys(std::vector<ClipKey> keys) { keys_ = std::move(keys); }
  void SetLoop(bool loop) { loop_ = loop; }

  void Validate() const override;
  void Start() override;
  void Update() override;

 private:
  void ApplyPose(float t);
  void EmitTrace(std::string_view value);

  // scene fields
  std::vector<ClipKey> keys_;
  bool loop_ = false;
  bool playOnStart_ = false;

  bool playing_ = false;
  float time_ = 0.f;
};

}  // namespace engine
