#pragma once
// The window's input for the game: the mouse as one finger, touch screens' fingers, the
// arrow keys and WASD as smoothed axes, and gamepad sticks as raw axes.
#include <SDL.h>

#include <glm/glm.hpp>
#include <vector>

#include "engine/render/screen.hpp"

namespace engine {
class InputSystem;
}

namespace app {

class WindowInput {
 public:
  // Set before SDL's video starts: touches arrive as fingers only and the mouse as mouse
  // only, so each physical input reaches the game once; a press that focuses the window counts.
  static void SetSdlHints();

  explicit WindowInput(engine::InputSystem& input) : input_(input) {}
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

  // Feeds one SDL event to the game; positions are mapped from the window (windowSize in its
  // pixels) to the game's screen. Events of no interest are ignored.
  void Handle(const SDL_Event& event, glm::vec2 windowSize, const engine::Screen& screen);
  // Lets go of every finger, key and stick (the game pauses, or the window loses focus).
  void ReleaseAll();

 private:
  static constexpr int kMouseFinger = 0;

  void HandleFinger(const SDL_TouchFingerEvent& e, glm::vec2 windowSize, const engine::Screen& screen);
  void HandleStick(const SDL_ControllerAxisEvent& e);
  void ApplyStick();
  void UpdateKeyAxes();
  // The game's id of a touch-screen finger (1, 2, ...; the mouse is 0); -1 when it is not down.
  int FingerId(SDL_FingerID finger) const;
  int AddFinger(SDL_FingerID finger);

  engine::InputSystem& input_;
  bool mouseDown_ = false;
  struct FingerSlot {
    SDL_FingerID sdlId;
    bool down;
  };
  std::vector<FingerSlot> fingers_;  // slot i: the touch finger with game id i + 1
  std::vector<SDL_GameController*> controllers_;
  glm::vec2 stick_{0.f};
};

}  // namespace app
