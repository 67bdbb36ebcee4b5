#pragma once

namespace engine {

class Registry;

// Where text sits relative to its anchor point (3D text) or inside its rectangle (UI
// labels): vertical position first, then horizontal. Scene files name the members.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// Registers the member names; every component with a TextAnchor field calls it in Bind.
void BindTextAnchor(Registry& r);

}  // namespace engine
