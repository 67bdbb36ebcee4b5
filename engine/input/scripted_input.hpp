#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/input/touch.hpp"

namespace engine {

class InputSystem;
class ErrorLog;

// Input from a script (the --input file, walkthroughs): events due at a run time in
// seconds. The InputSystem feeds the due ones into itself at the start of each frame's
// sample, exactly as a window would, in time order (ties in the order added). An event is
// due in the first frame whose time is at least t (less 1e-6, as timers are).
//
// A touch stays listed (stationary) until a later event moves or ends it; a "stationary"
// event changes nothing. Axis values are raw: they are used as given, with no smoothing.
class ScriptedInput {
 public:
  void AddTouch(double t, int fingerId, TouchPhase phase, Vec2 position);
  void AddAxis(double t, std::string axis, float value);
  // Anything else the app scripts (clicks, method calls): run in the input phase of the
  // frame it is due in, after that frame's touches and axes are fed.
  void AddAction(double t, std::function<void()> action);

  size_t pendingCount() const { return events_.size() - next_; }

 private:
  friend class InputSystem;
  struct TouchEvent {
    int fingerId;
    TouchPhase phase;
    Vec2 position;
  };
  struct AxisEvent {
    std::string axis;
    float value;
  };
  struct Event {
    double t;
    std::variant<TouchEvent, AxisEvent, std::function<void()>> what;
  };

  void Insert(Event event);
  // Feeds every touch and axis event due by `now` into `input`, then runs the due actions.
  // A touch event that contradicts the script's own fingers (a second "began", a move of a
  // finger that is not down) is reported to `log` and skipped.
  void Feed(double now, InputSystem& input, ErrorLog& log);
  void FeedTouch(double t, const TouchEvent& e, InputSystem& input, ErrorLog& log);
  bool IsDown(int fingerId) const;

  std::vector<Event> events_;  // sorted by t; [0, next_) already fed
  size_t next_ = 0;
  std::vector<int> fingersDown_;
};

}  // namespace engine
