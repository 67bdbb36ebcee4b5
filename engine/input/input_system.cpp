/*
 * Turns raw finger and axis calls into one steady picture per frame. Finger calls are only queued;
 * Step lets the script feed its input, applies the queue to the touch list, then moves the key
 * axes. An event that would hide a touch phase stays queued for the next Step, together with that
 * finger's later events. Raw axis values skip the queue and show in GetAxis at once.
 */
#include "engine/input/input_system.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
bool HasEnded(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

float MoveTowards(float value, float target, float maxDelta) {
  // Lands exactly on the target when it is within reach, so the value never overshoots and swings
  // around it.
  if (std::abs(target - value) <= maxDelta) return target;
  return value + std::copysign(maxDelta, target - value);
}
}  // namespace

// A hand's worth of fingers fits from the start, so the first touches allocate nothing.
constexpr size_t kTypicalFingers = 10;

InputSystem::InputSystem(World& world) : world_(world) {
  touches_.reserve(kTypicalFingers);
  pending_.reserve(2 * kTypicalFingers);
  waiting_.reserve(kTypicalFingers);
  waitingFingers_.reserve(kTypicalFingers);
  script_.fingersDown_.reserve(kTypicalFingers);
}

// ---- raw sources

void InputSystem::FingerDown(int fingerId, Vec2 position) { pending_.push_back({fingerId, RawKind::Down, position}); }
void InputSystem::FingerMove(int fingerId, Vec2 position) { pending_.push_back({fingerId, RawKind::Move, position}); }
void InputSystem::FingerUp(int fingerId, Vec2 position) { pending_.push_back({fingerId, RawKind::Up, position}); }
void InputSystem::FingerCancel(int fingerId) { pending_.push_back({fingerId, RawKind::Cancel, Vec2(0.f)}); }

void InputSystem::SetKeyAxis(std::string_view axis, float target) {
  int i = AxisIndex(axis);
  if (i >= 0) axes_[i].keyTarget = std::clamp(target, -1.f, 1.f);
}

void InputSystem::SetRawAxis(std::string_view axis, float value) {
  int i = AxisIndex(axis);
  if (i >= 0) axes_[i].raw = value;
}

// ---- the sample

void InputSystem::Step(float dt) {
  // Runs before sampling so that touches the script queues now are seen in this same frame.
  script_.Feed(world_.time().time, *this, world_.log());
  SampleTouches();
  SmoothKeys(dt);
}

void InputSystem::SampleTouches() {
  // Touches that ended last frame go before new events are applied, which frees their ids for a
  // Down waiting in the queue.
  std::erase_if(touches_, HasEnded);
  for (Touch& t : touches_) t.phase = TouchPhase::Stationary;
  waiting_.clear();
  waitingFingers_.clear();
  for (const RawEvent& e : pending_) {
    // With Down, Move, Up and Down queued for one finger, the first two apply now, Up waits
    // because the touch has just begun, and the last Down waits behind it. The Up applies next
    // frame and the Down the frame after.
    bool fingerWaits = std::find(waitingFingers_.begin(), waitingFingers_.end(), e.fingerId) != waitingFingers_.end();
    if (!fingerWaits && Apply(e)) continue;
    // Later events of a finger that waits wait too, keeping each finger's order.
    waiting_.push_back(e);
    if (!fingerWaits) waitingFingers_.push_back(e.fingerId);
  }
  // Held events become the start of the next queue, ahead of newer calls. Swapping keeps both
  // buffers' capacity for reuse.
  std::swap(pending_, waiting_);
}

bool InputSystem::Apply(const RawEvent& e) {
  Touch* t = FindTouch(e.fingerId);
  if (e.kind == RawKind::Down) {
    if (t) return false;  // the same id is still listed: down again next frame
    touches_.push_back({e.fingerId, e.position, TouchPhase::Began});
    return true;
  }
  if (!t) return true;  // a finger that is not down: nothing to do
  if (HasEnded(*t)) return false;
  switch (e.kind) {
    case RawKind::Move:
      t->position = e.position;
      // A move in the touch's first frame updates the position but must not replace Began, or
      // readers would miss the start.
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      return true;
    case RawKind::Up:
    case RawKind::Cancel:
      if (t->phase == TouchPhase::Began) return false;
      t->phase = e.kind == RawKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
      // A cancel carries only a placeholder position, so the touch keeps its last real one.
      if (e.kind == RawKind::Up) t->position = e.position;
      return true;
    default:
      return true;
  }
}

void InputSystem::SmoothKeys(float dt) {
  for (Axis& a : axes_) {
    // The product is negative only when target and value have opposite signs. At 0.5 with target
    // -1 and dt 0.02, the value snaps to 0 and then moves to -0.06.
    bool reversed = a.keyTarget * a.keyValue < 0.f;
    if (reversed) a.keyValue = 0.f;
    a.keyValue = MoveTowards(a.keyValue, a.keyTarget, kKeySensitivity * dt);
  }
}

// The pointer goes into touches_, so adding or erasing a touch can invalidate it.
Touch* InputSystem::FindTouch(int fingerId) {
  for (Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

// ---- axes

static_assert(InputSystem::kAxisNames[InputSystem::kHorizontal] == "Horizontal" &&
              InputSystem::kAxisNames[InputSystem::kVertical] == "Vertical");

float InputSystem::GetAxis(std::string_view name) const {
  int i = AxisIndex(name);
  return i < 0 ? 0.f : GetAxis(size_t(i));
}

// Const for the sake of GetAxis, yet it records unknown names in a mutable list so that each is
// logged once.
int InputSystem::AxisIndex(std::string_view name) const {
  for (size_t i = 0; i < kAxisNames.size(); ++i)
    if (kAxisNames[i] == name) return static_cast<int>(i);
  if (std::find(reportedAxes_.begin(), reportedAxes_.end(), name) == reportedAxes_.end()) {
    reportedAxes_.emplace_back(name);
    world_.log().Error("input: no axis named \"" + std::string(name) + "\" (known: Horizontal, Vertical)");
  }
  return -1;
}

}  // namespace engine
