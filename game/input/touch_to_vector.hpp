#pragma once
#include <optional>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/scene/registry.hpp"
#include "game/input/i_vector.hpp"

namespace engine {
class InputSystem;
}  // namespace engine

namespace Input {

// A screen region as four numbers. TouchToVector reads `width` and `height` as the right
// and top edges, not as extents.
struct Rect {
  float x = 0.f;
  float y = 0.f;
  float width = 0.f;
  float height = 0.f;
};

// Scene files give a Rect as [x, y, width, height].
void ReadField(const engine::Json& v, Rect& out, const engine::RefResolver& r);

// Turns a one-finger drag into a unit move vector, measured from where the finger went
// down. Only a finger that goes down inside the start region starts a drag; while one is
// tracked, every other finger is ignored.
class TouchToVector final : public engine::Component, public IVector {
 public:
  static constexpr std::string_view kTypeName = "Input.TouchToVector";
  static void Bind(engine::Registry& r);

  engine::Vec2 Vector() const override { return _vector; }

  void Awake() override;
  void Start() override;
  void Update() override;
  // Keeps the tracking state: re-enabled while the same finger is down, the drag goes on.
  void OnDisable() override;

 private:
  void Reset();

  std::optional<engine::Vec2> _startPosition;
  int _fingerId = 0;
  engine::Vec2 _vector{0.f};
  // Fractions of the screen: a margin of 5% on every side.
  Rect rect{0.05f, 0.05f, 0.95f, 0.95f};
  Rect _screenRect;
  engine::InputSystem* _input = nullptr;  // a world service: lives as long as the world
};

}  // namespace Input
