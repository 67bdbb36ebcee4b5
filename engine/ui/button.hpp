#pragma once
#include <functional>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/event_hook.hpp"

namespace engine {

class Registry;

// A pressable UI object: a pointer that goes down on it and comes up on it again clicks
// it (the UiSystem decides; a press on a child without a button of its own, such as the
// button's label, counts as a press on the button). A click invokes "onClick" — the
// scene's entries, then the listeners code added — if the button is active, enabled
// and "interactable". A button that is not interactable still takes the press, so
// nothing under it is clicked.
class Button final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Button";
  static void Bind(Registry& r);

  void AddListener(std::function<void()> listener) { onClick_.Add(std::move(listener)); }
  // Invokes the listeners now; false (and nothing invoked) when the button cannot be clicked.
  bool Click();

  bool interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  // A pointer is down on it (for the renderer's pressed look).
  bool pressed() const { return pressed_; }
  void SetPressed(bool pressed) { pressed_ = pressed; }

  void Awake() override;
  void OnDisable() override { pressed_ = false; }

 private:
  EventHook onClick_;
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace engine
