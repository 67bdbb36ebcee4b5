/*
 * Follows one finger from touch-down to lift and keeps its direction as a unit vector. Start
 * scales the region's fractions to the screen size, and Update scans the touch list until one
 * touch changes or continues the drag. A set _startPosition is what marks a drag in progress.
 */
#include "game/input/touch_to_vector.hpp"

#include "engine/input/input_system.hpp"
#include "engine/render/render_system.hpp"

namespace Input {

void ReadField(const engine::Json& v, Rect& out, const engine::RefResolver& r) {
  // The shape is checked first so that the error can show the expected form; the engine's Vec4
  // reader then handles the numbers.
  if (!v.is_array() || v.size() != 4)
    throw engine::FieldError("expected [x, y, width, height], got " + engine::Describe(v));
  engine::Vec4 numbers;
  engine::ReadField(v, numbers, r);
  out = {numbers.x, numbers.y, numbers.z, numbers.w};
}

void TouchToVector::Bind(engine::Registry& r) { r.Type<TouchToVector>().Field("rect", &TouchToVector::rect); }

void TouchToVector::Awake() { _input = world().FindSystem<engine::InputSystem>(); }

void TouchToVector::Start() {
  // Without a render service (some tests, tools) the screen is the default phone screen.
  auto* render = world().FindSystem<engine::RenderSystem>();
  engine::Screen screen = render ? render->screen() : engine::Screen{};
  auto w = static_cast<float>(screen.width);
  auto h = static_cast<float>(screen.height);
  // On a 1000 by 2000 screen the default region becomes about {50, 100, 950, 1900}, whose last two
  // values are edges that Update compares with directly.
  _screenRect = {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

void TouchToVector::Update() {
  if (!_input) return;
  for (const engine::Touch& touch : _input->touches()) {
    const engine::Vec2 p = touch.position;
    const bool tracking = _startPosition.has_value();
    const bool ownFinger = touch.fingerId == _fingerId;
    // The comparisons are strict, so a touch exactly on the region's edge does not start a drag.
    if (touch.phase == engine::TouchPhase::Began && !tracking && _screenRect.x < p.x && p.x < _screenRect.width &&
        _screenRect.y < p.y && p.y < _screenRect.height) {
      _startPosition = p;
      _fingerId = touch.fingerId;
      _vector = engine::Vec2(0.f);
      return;
    }
    if (ownFinger && tracking &&
        (touch.phase == engine::TouchPhase::Moved || touch.phase == engine::TouchPhase::Stationary)) {
      // Only direction counts, not distance: a start at (100, 100) and a finger at (130, 140) give
      // (0.6, 0.8).
      _vector = engine::Normalise(p - *_startPosition);
      return;
    }
    // Not gated on tracking: the last tracked finger id still ends the walk when it lifts.
    if (ownFinger && (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled)) {
      Reset();
      return;
    }
  }
  if (_startPosition) Reset();  // the tracked finger is no longer listed
}

void TouchToVector::OnDisable() { _vector = engine::Vec2(0.f); }

void TouchToVector::Reset() {
  _vector = engine::Vec2(0.f);
  // Clearing the start position is enough to end tracking; _fingerId keeps its old value until the
  // next drag overwrites it.
  _startPosition.reset();
}

}  // namespace Input
