#pragma once
#include <vector>

#include "engine/core/world.hpp"

namespace engine {

class Button;
class InputSystem;
class UiRect;

// Turns this frame's touches into presses on UI objects (FramePhase::Input, after the
// InputSystem), and knows the order UI objects are drawn in.
//
// A touch that begins sends OnPointerDown to every enabled component of the topmost UI
// object under it (see HitTest) and presses the nearest enabled Button at or above that
// object; when the same finger ends on the same button, the button is clicked (a
// canceled touch clicks nothing). Touches stay in the input's list either way: gameplay
// reads the raw touches, as on the phone, so a drag works everywhere, also over labels
// or hidden markers.
class UiSystem final : public System {
 public:
  UiSystem(World& world, InputSystem& input) : world_(world), input_(input) {}

  void Step(float dt) override;
  void SceneUnloading() override { presses_.clear(); }

  // A scripted tap on `target`: pointer down on it, then up, at once (no hit test, so it
  // reaches the object even under another). False when the object is not active.
  bool Click(Object& target);

  // The topmost object under a screen point that takes presses: an active UI object
  // whose UiRect is enabled, a raycast target and under the point, and which has an
  // enabled Image, TextLabel or Button; null when none.
  Object* HitTest(Vec2 screenPoint);
  // Every enabled UiRect of an active object, back to front: by layer (each counted from
  // its parent's, so children stay over their parent), then in scene order (depth first:
  // parents before their children, siblings in order). Valid until objects are next
  // created or destroyed.
  const std::vector<UiRect*>& DrawOrder();

 private:
  struct Press {
    int fingerId;
    Ref<Button> button;
  };

  void PointerDown(int fingerId, Vec2 point);
  void PointerUp(int fingerId, Vec2 point, bool clicks);
  void CollectDrawn(Object& object, int parentLayer);

  World& world_;
  InputSystem& input_;
  std::vector<Press> presses_;
  std::vector<UiRect*> drawOrder_;
  std::vector<int> drawLayers_;  // each drawn rect's layer, its ancestors' added
};

}  // namespace engine
