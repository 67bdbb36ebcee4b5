#pragma once
// The input service: this frame's touches and the named axes, sampled once at the start
// of the frame (the first system of FramePhase::Input).
//
// Sources all go through the same raw calls, which take effect at the next sample:
//   the window      FingerDown / FingerMove / FingerUp / FingerCancel, SetKeyAxis (keys),
//                   SetRawAxis (gamepad sticks);
//   tests           the same calls, then World::Frame;
//   scripts         script().AddTouch / AddAxis / AddAction, fed in by time.
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/input/touch.hpp"

namespace engine {

class InputSystem final : public System {
 public:
  // Units per second at which a key moves its axis (the usual "sensitivity" of key axes).
  static constexpr float kKeySensitivity = 3.f;
  static constexpr std::array<std::string_view, 2> kAxisNames = {"Horizontal", "Vertical"};
  // Their places in kAxisNames, for code that reads them every frame without a lookup by name.
  static constexpr size_t kHorizontal = 0;
  static constexpr size_t kVertical = 1;

  explicit InputSystem(World& world);

  // ---- this frame's sample
  // In the order the fingers went down. A touch is listed from the frame it began until
  // the frame it ended or was canceled (listed with that phase for exactly one frame);
  // in between it is Moved in frames where it moved and Stationary otherwise. A finger
  // that goes down and up between two samples is listed as Began, then Ended next frame.
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // The axis value: the larger in magnitude of its smoothed key value and its raw value.
  // An unknown name reads 0 and is reported once to the error log.
  float GetAxis(std::string_view name) const;
  // The same for the axis at `index` in kAxisNames.
  float GetAxis(size_t index) const {
    const Axis& a = axes_.at(index);
    return std::abs(a.raw) > std::abs(a.keyValue) ? a.raw : a.keyValue;
  }

  // ---- raw sources (window, tests, scripts); positions in pixels from the bottom left
  void FingerDown(int fingerId, Vec2 position);
  void FingerMove(int fingerId, Vec2 position);
  void FingerUp(int fingerId, Vec2 position);
  void FingerCancel(int fingerId);
  // Digital keys held for an axis: -1, 0 or 1 (clamped). Smoothed: the axis moves toward
  // the target at kKeySensitivity per second, and back toward 0 at the same rate when the
  // target is 0; a target of the opposite sign snaps the value to 0 first, so reversing
  // never drags through the old side. Keyboards only: analogue sources use SetRawAxis.
  void SetKeyAxis(std::string_view axis, float target);
  // An analogue value (gamepad stick, scripted axis), used as given, at once.
  void SetRawAxis(std::string_view axis, float value);

  ScriptedInput& script() { return script_; }

  void Step(float dt) override;

 private:
  enum class RawKind { Down, Move, Up, Cancel };
  struct RawEvent {
    int fingerId;
    RawKind kind;
    Vec2 position;
  };
  struct Axis {
    float keyTarget = 0.f;
    float keyValue = 0.f;
    float raw = 0.f;
  };

  void SampleTouches();
  // Applies one raw event to this frame's touches; false when it must wait for the next
  // frame (so that every phase of a finger is seen for at least one frame).
  bool Apply(const RawEvent& e);
  void SmoothKeys(float dt);
  Touch* FindTouch(int fingerId);
  // The index in kAxisNames, or -1 (reported once).
  int AxisIndex(std::string_view name) const;

  World& world_;
  ScriptedInput script_;
  std::vector<Touch> touches_;
  std::vector<RawEvent> pending_;
  std::vector<RawEvent> waiting_;
  std::vector<int> waitingFingers_;
  std::array<Axis, kAxisNames.size()> axes_;
  mutable std::vector<std::string> reportedAxes_;
};

}  // namespace engine
