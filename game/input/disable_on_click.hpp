#pragma once
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event_hook.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Object;
class Registry;
}  // namespace engine

namespace Input {

// When pressed: hides the `disable` objects, then shows the `enable` ones (an object in
// both ends up shown), then invokes OnClick.
class DisableOnClick final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Input.DisableOnClick";
  static void Bind(engine::Registry& r);

  void OnPointerDown() override;

  std::vector<engine::Ref<engine::Object>> disable;
  std::vector<engine::Ref<engine::Object>> enable;
  engine::EventHook OnClick;
};

}  // namespace Input
