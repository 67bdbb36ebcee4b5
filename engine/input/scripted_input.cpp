/*
 * Queues timed touches, axis values and callbacks in one list and hands the due ones to an
 * InputSystem as run time passes them. The Add methods go through Insert, which keeps the part of
 * events_ from next_ on sorted. Feed then moves next_ past what is due, and FeedTouch checks each
 * touch against fingersDown_ before passing it on. Fed events stay in events_, so next_ alone
 * separates past from pending.
 */
#include "engine/input/scripted_input.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/log.hpp"
#include "engine/input/input_system.hpp"

namespace engine {

namespace {
constexpr double kDueTolerance = 1e-6;

std::string Where(double t, int fingerId) {
  char time[32];
  std::snprintf(time, sizeof time, "%g", t);
  return "scripted input at t=" + std::string(time) + ": finger " + std::to_string(fingerId) + " ";
}
}  // namespace

void ScriptedInput::AddTouch(double t, int fingerId, TouchPhase phase, Vec2 position) {
  Insert({t, TouchEvent{fingerId, phase, position}});
}

void ScriptedInput::AddAxis(double t, std::string axis, float value) { Insert({t, AxisEvent{std::move(axis), value}}); }

void ScriptedInput::AddAction(double t, std::function<void()> action) { Insert({t, std::move(action)}); }

void ScriptedInput::Insert(Event event) {
  // Never before what was already fed: a late addition runs at the next sample.
  auto at = std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(), event.t,
                             [](double t, const Event& e) { return t < e.t; });
  // With 1, 2, 2 pending, a new 2 goes after both, because upper_bound stops at the first later
  // time.
  events_.insert(at, std::move(event));
}

// One frame may take a click due at 2.99 and a touch due at 3: the touch is still fed first.
void ScriptedInput::Feed(double now, InputSystem& input, ErrorLog& log) {
  size_t end = next_;
  while (end < events_.size() && events_[end].t <= now + kDueTolerance) ++end;
  for (size_t i = next_; i < end; ++i) {
    const Event& e = events_[i];
    if (auto* touch = std::get_if<TouchEvent>(&e.what)) FeedTouch(e.t, *touch, input, log);
    if (auto* axis = std::get_if<AxisEvent>(&e.what)) input.SetRawAxis(axis->axis, axis->value);
  }
  // Actions may add events; copy each out before it runs.
  size_t first = next_;
  // Moved on before any action runs, so that an event added by an action lands at or after end.
  // The loop below then neither reaches it nor finds its own entries shifted.
  next_ = end;
  for (size_t i = first; i < end; ++i) {
    if (auto* action = std::get_if<std::function<void()>>(&events_[i].what)) {
      // An insertion can reallocate events_, which would destroy the stored function while it
      // runs.
      std::function<void()> run = *action;
      run();
    }
  }
}

void ScriptedInput::FeedTouch(double t, const TouchEvent& e, InputSystem& input, ErrorLog& log) {
  bool down = IsDown(e.fingerId);
  if (e.phase == TouchPhase::Began) {
    if (down) {
      log.Error(Where(t, e.fingerId) + "began while already down");
    } else {
      fingersDown_.push_back(e.fingerId);
      input.FingerDown(e.fingerId, e.position);
    }
    return;
  }
  if (!down) {
    log.Error(Where(t, e.fingerId) + std::string(TouchPhaseName(e.phase)) + " while not down");
    return;
  }
  switch (e.phase) {
    case TouchPhase::Moved:
      input.FingerMove(e.fingerId, e.position);
      break;
    case TouchPhase::Ended:
      input.FingerUp(e.fingerId, e.position);
      break;
    case TouchPhase::Canceled:
      input.FingerCancel(e.fingerId);
      break;
    default:
      break;  // stationary: the finger stays where it is
  }
  if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) std::erase(fingersDown_, e.fingerId);
}

bool ScriptedInput::IsDown(int fingerId) const {
  return std::find(fingersDown_.begin(), fingersDown_.end(), fingerId) != fingersDown_.end();
}

}  // namespace engine
