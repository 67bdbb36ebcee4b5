#pragma once

namespace engine {
class Registry;
}  // namespace engine

namespace game {

// Every component type and enumeration of the game.
void RegisterGame(engine::Registry& r);

}  // namespace game
