#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.hpp"
#include "engine/core/component.hpp"

namespace engine {

class Registry;

// Runs an animator controller (scene field "controller": NAME, the file
// assets/animators/NAME.json found through the AnimationSystem) on its object.
// Code addresses parameters by StringToHash(name). A hash the controller does not
// declare is ignored, but shows in the trace as "#<hash>". Without a controller the
// animator still keeps whatever parameters it is given, so simple props need no file.
//
// Timing: state time advances and transitions are evaluated in LateUpdate, after every
// Update and timer of the frame; a trigger set during a frame is therefore consumed in
// that same frame when a transition of the current state uses it. A trigger no
// transition uses stays set until one does or ResetTrigger clears it. A frame in which
// no parameter, state or speed changed and no exit time came due cannot fire anything,
// so it evaluates nothing.
class Animator final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Animator";
  static void Bind(Registry& r);

  // FNV-1a of the name's bytes: stable across runs, platforms and builds.
  static int StringToHash(std::string_view name);

  // Replaces the state machine (for animators built in code); resets parameters and
  // enters the default state.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  void SetTrigger(int hash);
  void ResetTrigger(int hash);
  void SetBool(int hash, bool value);
  void SetFloat(int hash, float value);
  bool IsTriggerSet(int hash) const;
  bool GetBool(int hash) const;
  float GetFloat(int hash) const;

  // Playback speed: scales state time; 0 freezes it and holds exit-time transitions.
  float speed() const { return speed_; }
  void SetSpeed(float speed);

  // The current state of the (single) layer; empty with no controller.
  bool IsInState(std::string_view name) const;
  std::string_view currentStateName() const;
  // What the renderer shows: the current state's stance, standing with no controller.
  Stance currentStance() const;
  // Seconds in the current state over its length (1 = its end; grows past 1 as it loops).
  float normalizedTime() const;
  // Seconds spent in the current state (scaled by the playback speed).
  float stateTime() const { return stateTime_; }

  void Validate() const override;
  void Awake() override;
  void LateUpdate() override;

 private:
  struct Parameter {
    int hash = 0;
    ParameterKind kind = ParameterKind::Trigger;
    std::string_view name;   // empty when unknown: traced as "#<hash>"
    bool boolValue = false;  // bools, and whether a trigger is set
    float floatValue = 0.f;
  };

  // Loads the scene-named controller once, before the first parameter is touched.
  void Prepare();
  void LoadNamedController();
  void ResetParameters();
  void EnterState(int state);
  // The parameter of this hash and kind; created for controller-less animators, null
  // when the controller does not declare it or declares another kind.
  Parameter* Find(int hash, ParameterKind kind);
  const Parameter* Find(int hash, ParameterKind kind) const;
  // The parameter's name for the trace: the controller's name for it, the name it was
  // hashed from (controller-less animators), or "#<hash>".
  std::string Label(int hash) const;
  void EmitTrace(std::string_view kind, int hash, const nlohmann::ordered_json& value);
  // Parameters, state or speed changed: the next LateUpdate evaluates the transitions.
  void Changed() { changed_ = true; }
  bool TryTransitions();
  // The current state's earliest exit time still ahead of its normalised time (infinity
  // when none is): until then, with nothing changed, no transition can fire.
  float NextExitTime() const;
  // Fires `t` if its exit time and conditions allow; consumes its triggers.
  bool TryTransition(const AnimatorTransition& t);
  bool Holds(const AnimatorCondition& c) const;
  void SetTriggerByName(std::string name) { SetTrigger(StringToHash(name)); }
  void ResetTriggerByName(std::string name) { ResetTrigger(StringToHash(name)); }

  // scene fields
  std::string controllerName_;
  float speed_ = 1.f;

  std::shared_ptr<const AnimatorController> controller_;
  bool prepared_ = false;
  std::vector<Parameter> parameters_;
  int state_ = -1;
  float stateTime_ = 0.f;
  bool changed_ = true;
  float nextExitTime_ = 0.f;
};

}  // namespace engine
