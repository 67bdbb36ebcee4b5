#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "game/input/i_vector.hpp"

namespace engine {
class InputSystem;
class Registry;
}  // namespace engine

namespace Input {

// Passes the "Horizontal" and "Vertical" axes through as the move vector, unnormalised.
class AxisToVector final : public engine::Component, public IVector {
 public:
  static constexpr std::string_view kTypeName = "Input.AxisToVector";
  static void Bind(engine::Registry& r);

  engine::Vec2 Vector() const override { return _vector; }

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  engine::Vec2 _vector{0.f};
  engine::InputSystem* _input = nullptr;  // a world service: lives as long as the world
};

}  // namespace Input
