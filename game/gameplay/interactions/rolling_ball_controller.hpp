#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/input/i_vector.hpp"

namespace engine {
class Registry;
class RigidBody;
}  // namespace engine

namespace Gameplay::Interactions {

// A steerable body that rolls: pushed by a force in the input direction each frame, never
// carrying speed into the next, and spun about the axis across that direction.
class RollingBallController final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.Interactions.RollingBallController";
  static void Bind(engine::Registry& r);

  static constexpr float kSpinDegreesPerSecond = 200.f;

  void Validate() const override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  Input::MoveVectorSources _moveVectors;
  const float _moveSpeed = 200.f;  // push force per unit of input
  engine::Ref<engine::RigidBody> rb;
};

}  // namespace Gameplay::Interactions
