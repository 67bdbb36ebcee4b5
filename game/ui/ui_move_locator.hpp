#pragma once
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Registry;
}  // namespace engine

namespace Other {

// Holds the scene's move hint panel, which each capture shows. Hiding it again is the
// panel's own business.
class UiMoveLocator final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Other.UiMoveLocator";
  static void Bind(engine::Registry& r);

  // The last one created; emptied when any one is destroyed.
  static inline engine::Ref<UiMoveLocator> instance;

  void Show();

  void Awake() override { instance = this; }
  void OnDestroy() override { instance.Reset(); }

 private:
  engine::Ref<engine::Object> movePanel;
};

}  // namespace Other
