#include "game/gameplay/blinking_3d_text.hpp"

#include "engine/core/world.hpp"
#include "engine/render/text_3d.hpp"
#include "engine/scene/registry.hpp"

namespace Gameplay {

void Blinking3DText::Bind(engine::Registry& r) {
  r.Type<Blinking3DText>()
      .Required("TextMesh", &Blinking3DText::TextMesh)
      .Field("text", &Blinking3DText::text)
      .Field("turnOnTime", &Blinking3DText::turnOnTime)
      .Field("turnOffTime", &Blinking3DText::turnOffTime);
}

// The 3D text keeps the scene's own content until the first switch.
void Blinking3DText::Awake() {
  turnedOn = true;
  timer = turnOnTime;
}

void Blinking3DText::Update() {
  timer -= world().time().deltaTime;
  if (timer > 0.f) return;
  // Set, not added to: the frame's overshoot is dropped.
  turnedOn = !turnedOn;
  timer = turnedOn ? turnOnTime : turnOffTime;
  if (engine::Text3D* mesh = TextMesh.Get()) mesh->SetText(turnedOn ? std::string_view(text) : std::string_view());
}

}  // namespace Gameplay
