#pragma once
#include <string_view>

#include "game/movement/mono_cache.hpp"

namespace engine {
class Registry;
}  // namespace engine

namespace Movement {

// Spins its object about its own back axis (local -Z): a positive speed turns it clockwise
// for a camera that looks along the object's forward axis. Level scripts change the speed.
class RotateObjectZ final : public MonoCache {
 public:
  static constexpr std::string_view kTypeName = "Movement.RotateObjectZ";
  static void Bind(engine::Registry& r);

  void Update() override;

  float speed = 0.f;  // degrees per second
};

}  // namespace Movement
