/*
 * Translates SDL events into the finger and axis calls of the game's input service. The left mouse
 * button acts as one finger and touches get small ids of their own, with positions converted from
 * window to game screen points. Keys and the controller stick feed the same two axes through
 * separate calls, so neither overwrites the other's value here. The mouse flag, finger slots and
 * stick position persist between events, and ReleaseAll resets them together.
 */
#include "app/window_input.hpp"

#include <cmath>

#include "app/game_screen.hpp"
#include "engine/input/input_system.hpp"

namespace app {

namespace {

// Sticks rest a little off centre; inside this radius they read as centred.
constexpr float kStickDeadZone = 0.15f;

// The stick's offset with the dead zone cut out and the rest stretched back to 0..1.
glm::vec2 WithoutDeadZone(glm::vec2 stick) {
  const float length = glm::length(stick);
  if (length <= kStickDeadZone) return glm::vec2(0.f);
  // Maps 0.15..1 onto 0..1, so the output starts at zero at the edge of the dead zone instead of
  // jumping: a length of 0.575 gives 0.425 / 0.85 = 0.5. A diagonal push can be longer than 1 and
  // is capped there.
  const float scaled = std::min(1.f, (length - kStickDeadZone) / (1.f - kStickDeadZone));
  return stick * (scaled / length);
}

bool Held(const Uint8* keys, SDL_Scancode a, SDL_Scancode b) { return keys[a] != 0 || keys[b] != 0; }

}  // namespace

void WindowInput::SetSdlHints() {
  // Both conversions are off, so one press does not arrive as a mouse event and a finger event at
  // once.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // The press that brings the window to the front already steers, as a tap would on the phone
  // (SDL drops a press that comes with the focus by default).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

// Closing controllers calls into SDL, so this object must be destroyed before SDL_Quit runs.
WindowInput::~WindowInput() {
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

void WindowInput::Handle(const SDL_Event& event, glm::vec2 windowSize, const engine::Screen& screen) {
  auto mousePoint = [&](int x, int y) {
    return ScreenPointFromWindow({static_cast<float>(x), static_cast<float>(y)}, windowSize, screen);
  };
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      // A second left press before the release is ignored, which keeps every FingerDown of the
      // mouse paired with one end.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || mouseDown_) return;
      mouseDown_ = true;
      input_.FingerDown(kMouseFinger, mousePoint(event.button.x, event.button.y));
      return;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
      input_.FingerMove(kMouseFinger, mousePoint(event.motion.x, event.motion.y));
      return;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_) return;
      mouseDown_ = false;
      input_.FingerUp(kMouseFinger, mousePoint(event.button.x, event.button.y));
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      HandleFinger(event.tfinger, windowSize, screen);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Key repeats change nothing about which keys are held.
      if (!event.key.repeat) UpdateKeyAxes();
      return;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) controllers_.push_back(c);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (SDL_GameController* c = SDL_GameControllerFromInstanceID(event.cdevice.which)) {
        // Taken out of the list before closing, so the destructor does not close it a second time.
        std::erase(controllers_, c);
        SDL_GameControllerClose(c);
        // All controllers share one stick position. Centring it here keeps a stick that was pushed
        // when unplugged from steering on.
        stick_ = glm::vec2(0.f);
        ApplyStick();
      }
      return;
    case SDL_CONTROLLERAXISMOTION:
      HandleStick(event.caxis);
      return;
    default:
      return;
  }
}

void WindowInput::HandleFinger(const SDL_TouchFingerEvent& e, glm::vec2 windowSize, const engine::Screen& screen) {
  if (e.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse, already handled as itself
  // SDL gives finger positions as fractions of the window: x = 0.5 in a window 800 wide becomes
  // 400.
  const glm::vec2 point = ScreenPointFromWindow(glm::vec2(e.x, e.y) * windowSize, windowSize, screen);
  if (e.type == SDL_FINGERDOWN) {
    if (FingerId(e.fingerId) < 0) input_.FingerDown(AddFinger(e.fingerId), point);
    return;
  }
  const int id = FingerId(e.fingerId);
  if (id < 0) return;
  if (e.type == SDL_FINGERMOTION) {
    input_.FingerMove(id, point);
  } else {
    input_.FingerUp(id, point);
    fingers_[id - 1].down = false;
  }
}

// Ids are the slot index plus one. Slots of lifted fingers do not match, so -1 means that the
// finger is not down.
int WindowInput::FingerId(SDL_FingerID finger) const {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i].down && fingers_[i].sdlId == finger) return static_cast<int>(i) + 1;
  return -1;
}

// Reuses the first free slot and never shifts the others: if finger 1 lifts while 2 is held, the
// next touch becomes 1 and 2 keeps its id.
int WindowInput::AddFinger(SDL_FingerID finger) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (!fingers_[i].down) {
      fingers_[i] = {finger, true};
      return static_cast<int>(i) + 1;
    }
  fingers_.push_back({finger, true});
  return static_cast<int>(fingers_.size());
}

void WindowInput::HandleStick(const SDL_ControllerAxisEvent& e) {
  // The lowest raw value, -32768, comes out just below -1; the cap in WithoutDeadZone takes care
  // of it.
  const float value = static_cast<float>(e.value) / 32767.f;
  if (e.axis == SDL_CONTROLLER_AXIS_LEFTX)
    stick_.x = value;
  else if (e.axis == SDL_CONTROLLER_AXIS_LEFTY)
    stick_.y = value;
  else
    return;
  ApplyStick();
}

void WindowInput::ApplyStick() {
  const glm::vec2 axes = WithoutDeadZone(stick_);
  // The stick's y grows downwards; the game's Vertical axis grows forwards.
  input_.SetRawAxis("Horizontal", axes.x);
  input_.SetRawAxis("Vertical", -axes.y);
}

// Reads the whole keyboard instead of the single event, so opposite keys cancel to 0, and letting
// go of D while the right arrow is held still gives 1.
void WindowInput::UpdateKeyAxes() {
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  const auto right = static_cast<float>(Held(keys, SDL_SCANCODE_RIGHT, SDL_SCANCODE_D));
  const auto left = static_cast<float>(Held(keys, SDL_SCANCODE_LEFT, SDL_SCANCODE_A));
  const auto up = static_cast<float>(Held(keys, SDL_SCANCODE_UP, SDL_SCANCODE_W));
  const auto down = static_cast<float>(Held(keys, SDL_SCANCODE_DOWN, SDL_SCANCODE_S));
  input_.SetKeyAxis("Horizontal", right - left);
  input_.SetKeyAxis("Vertical", up - down);
}

// Fingers are cancelled, not lifted. With the flag and slots cleared, a later move or release of
// the same press is ignored. Keys still held count again at the next key press or release, which
// rereads them all.
void WindowInput::ReleaseAll() {
  if (mouseDown_) input_.FingerCancel(kMouseFinger);
  mouseDown_ = false;
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i].down) input_.FingerCancel(static_cast<int>(i) + 1);
  fingers_.clear();
  input_.SetKeyAxis("Horizontal", 0.f);
  input_.SetKeyAxis("Vertical", 0.f);
  stick_ = glm::vec2(0.f);
  ApplyStick();
}

}  // namespace app
