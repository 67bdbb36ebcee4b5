#pragma once
// An animator controller: the state machine an Animator runs, read from
// assets/animators/NAME.json (the format is described in assets/animators/README.md).
// Immutable once built, so every Animator using it can share one copy.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/stance.hpp"

namespace engine {

// A controller file that is wrong; the message names the file and the entry.
class ControllerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ParameterKind { Trigger, Bool, Float };

struct AnimatorParameter {
  std::string name;
  int hash = 0;
  ParameterKind kind = ParameterKind::Trigger;
  bool defaultBool = false;
  float defaultFloat = 0.f;
};

struct AnimatorState {
  std::string name;
  float length = 1.f;  // seconds at speed 1
  bool loop = false;
  Stance stance = Stance::Idle;  // what the renderer shows
};

// One test on a parameter; a transition fires when all of its conditions hold.
struct AnimatorCondition {
  enum class Test { TriggerSet, BoolEquals, FloatGreater, FloatLess };
  int parameter = 0;  // index into parameters()
  Test test = Test::TriggerSet;
  bool boolValue = true;
  float threshold = 0.f;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // index into states(), or kAnyState
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  // Normalised time of the source state (1 = its end) from which the transition may fire.
  std::optional<float> exitTime;
  bool testsTrigger = false;  // one of the conditions is a trigger
};

class AnimatorController {
 public:
  // `source` names the file in error messages ("assets/animators/Soldier.json").
  static AnimatorController FromJson(const nlohmann::ordered_json& json, const std::string& source);
  static AnimatorController Load(const std::filesystem::path& file, const std::string& source);

  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  // The order in which they are tried: the any-state ones, then the current state's, each in
  // file order.
  std::span<const AnimatorTransition> anyStateTransitions() const;
  std::span<const AnimatorTransition> transitionsFrom(int state) const;
  int defaultState() const { return defaultState_; }

  // Index of the parameter with this hash, or -1.
  int FindParameter(int hash) const;
  // Index of the state with this name, or -1.
  int FindState(std::string_view name) const;

 private:
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;  // any-state first, then grouped by source state
  std::vector<size_t> firstFrom_{0};             // where each state's group starts, then the end
  int defaultState_ = -1;                        // -1 only for a controller with no states

  void GroupTransitions();
};

}  // namespace engine
