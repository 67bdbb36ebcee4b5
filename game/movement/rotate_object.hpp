#pragma once
#include <string_view>

#include "game/movement/mono_cache.hpp"

namespace engine {
class Registry;
}  // namespace engine

namespace Movement {

// Spins its object about its own up axis.
class RotateObject final : public MonoCache {
 public:
  static constexpr std::string_view kTypeName = "Movement.RotateObject";
  static void Bind(engine::Registry& r);

  void Update() override;

 private:
  float speed = 0.f;  // degrees per second
};

}  // namespace Movement
