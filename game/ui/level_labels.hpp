#pragma once
// What the level labels share: each writes a level number to the TextLabel on its own object.
namespace engine {
class Component;
}

void ShowLevelNumber(const engine::Component& label, int number);
