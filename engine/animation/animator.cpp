/*
 * Plays a controller's state machine on one object and reports parameter changes to the trace.
 * Setters store a value and raise a changed flag; LateUpdate advances state time and tests
 * transitions only when that flag is up or an exit time has come due. Entering a state raises the
 * flag again, so a chain of states moves on by at most one step per frame. Without a controller
 * the state stays -1: parameters are kept, but nothing plays.
 */
#include "engine/animation/animator.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "engine/animation/animation_system.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

namespace {

// Every name StringToHash has seen, so that controller-less animators can still name
// their parameters in the trace. Filled once per distinct name; the game hashes its
// names once, so this stays small.
std::unordered_map<int, std::string>& HashedNames() {
  // Entries are never erased, and the map's elements stay in place when it grows, so the views
  // NameOfHash gives out remain valid while the map lives.
  static std::unordered_map<int, std::string> names;
  return names;
}

std::string_view NameOfHash(int hash) {
  auto it = HashedNames().find(hash);
  return it == HashedNames().end() ? std::string_view() : std::string_view(it->second);
}

}  // namespace

void Animator::Bind(Registry& r) {
  r.Type<Animator>()
      .Field("controller", &Animator::controllerName_)
      .Field("speed", &Animator::speed_)
      .Method("SetTrigger", &Animator::SetTriggerByName)
      .Method("ResetTrigger", &Animator::ResetTriggerByName);
}

int Animator::StringToHash(std::string_view name) {
  // Unsigned, so the multiplication wraps modulo 2^32 as FNV-1a needs. The result keeps its bits
  // as an int and may be negative: an empty name gives 2166136261, which becomes -2128831035.
  uint32_t h = 2166136261u;
  // With plain char, bytes above 127 could sign-extend and change the hash from one platform to
  // another.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  int hash = static_cast<int>(h);
  // The first name to produce a hash keeps it; the lookup also spares building a string for names
  // already known.
  if (!HashedNames().contains(hash)) HashedNames().emplace(hash, std::string(name));
  return hash;
}

// ---- controller

void Animator::Validate() const {
  if (controllerName_.empty()) return;
  auto* system = world().FindSystem<AnimationSystem>();
  if (!system) throw FieldError("controller: no animation system is installed to load \"" + controllerName_ + "\"");
  try {
    // The result is dropped here, but the system now has it cached, so LoadNamedController does
    // not read the file again.
    system->Controller(controllerName_);
  } catch (const ControllerError& e) {
    throw FieldError(std::string("controller: ") + e.what());
  }
}

void Animator::Awake() { Prepare(); }

void Animator::Prepare() {
  if (prepared_) return;
  // Set before loading, so a controller that fails to load is reported once and not retried at
  // every setter call.
  prepared_ = true;
  if (!controllerName_.empty()) LoadNamedController();
  ResetParameters();
}

// A scene that names a bad controller is refused by Validate; an animator built in code
// that does gets the message and carries on without one.
void Animator::LoadNamedController() {
  std::string where = "Animator on \"" + object().id() + "\": ";
  auto* system = world().FindSystem<AnimationSystem>();
  if (!system)
    return world().log().Error(where + "no animation system is installed to load controller \"" + controllerName_ +
                               "\"");
  try {
    controller_ = system->Controller(controllerName_);
  } catch (const ControllerError& e) {
    world().log().Error(where + e.what());
  }
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  // Keeps a later Prepare from loading the scene-named controller over this one.
  prepared_ = true;
  ResetParameters();
}

void Animator::ResetParameters() {
  parameters_.clear();
  state_ = -1;
  if (!controller_) return;
  // Copied in the controller's order, because conditions refer to parameters by index. The names
  // are views into the controller's strings, which controller_ keeps alive.
  for (const AnimatorParameter& p : controller_->parameters())
    parameters_.push_back({p.hash, p.kind, p.name, p.defaultBool, p.defaultFloat});
  EnterState(controller_->defaultState());
}

void Animator::EnterState(int state) {
  state_ = state;
  stateTime_ = 0.f;
  Changed();
}

// ---- parameters

Animator::Parameter* Animator::Find(int hash, ParameterKind kind) {
  // The first entry with the hash decides: asking for it as another kind gives null, not a second
  // entry.
  for (Parameter& p : parameters_)
    if (p.hash == hash) return p.kind == kind ? &p : nullptr;
  if (controller_) return nullptr;
  // The pointer holds only until the next parameter is added, since the vector may move its
  // elements.
  return &parameters_.emplace_back(Parameter{hash, kind, NameOfHash(hash)});
}

const Animator::Parameter* Animator::Find(int hash, ParameterKind kind) const {
  for (const Parameter& p : parameters_)
    if (p.hash == hash) return p.kind == kind ? &p : nullptr;
  return nullptr;
}

std::string Animator::Label(int hash) const {
  for (const Parameter& p : parameters_)
    if (p.hash == hash && !p.name.empty()) return std::string(p.name);
  // With a controller the hashed names are not consulted, so an undeclared parameter shows as its
  // number even when its name is known.
  if (!controller_)
    if (std::string_view name = NameOfHash(hash); !name.empty()) return std::string(name);
  std::string label = "#";  // appended rather than "#" + ..., which trips GCC 12's -Wrestrict
  label += std::to_string(hash);
  return label;
}

void Animator::EmitTrace(std::string_view kind, int hash, const nlohmann::ordered_json& value) {
  if (!object().Traced()) return;
  nlohmann::ordered_json fields = {{"param", Label(hash)}};
  if (!value.is_null()) fields["value"] = value;
  world().trace().Emit(kind, object().id(), std::move(fields));
}

void Animator::SetTrigger(int hash) {
  Prepare();
  if (Parameter* p = Find(hash, ParameterKind::Trigger)) {
    p->boolValue = true;
    Changed();
  }
  // Traced even when the controller lacks the trigger or it was already set.
  EmitTrace("trigger", hash, nullptr);
}

void Animator::ResetTrigger(int hash) {
  Prepare();
  if (Parameter* p = Find(hash, ParameterKind::Trigger); p && p->boolValue) {
    p->boolValue = false;
    Changed();
  }
}

void Animator::SetBool(int hash, bool value) {
  Prepare();
  Parameter* p = Find(hash, ParameterKind::Bool);
  // An unchanged value neither evaluates nor traces. That includes a first SetBool to false
  // without a controller, as Find has just created the parameter as false.
  if (p && p->boolValue == value) return;
  if (p) {
    p->boolValue = value;
    Changed();
  }
  EmitTrace("bool", hash, value);
}

void Animator::SetFloat(int hash, float value) {
  Prepare();
  Parameter* p = Find(hash, ParameterKind::Float);
  if (p && p->floatValue == value) return;
  if (p) {
    p->floatValue = value;
    Changed();
  }
  EmitTrace("float", hash, value);
}

bool Animator::IsTriggerSet(int hash) const {
  const Parameter* p = Find(hash, ParameterKind::Trigger);
  return p && p->boolValue;
}

bool Animator::GetBool(int hash) const {
  const Parameter* p = Find(hash, ParameterKind::Bool);
  return p && p->boolValue;
}

float Animator::GetFloat(int hash) const {
  const Parameter* p = Find(hash, ParameterKind::Float);
  return p ? p->floatValue : 0.f;
}

void Animator::SetSpeed(float speed) {
  if (speed == speed_) return;
  speed_ = speed;
  Changed();  // exit times held at speed 0 may come free
  if (object().Traced()) world().trace().Emit("speed", object().id(), {{"value", speed}});
}

// ---- states

bool Animator::IsInState(std::string_view name) const { return state_ >= 0 && currentStateName() == name; }

std::string_view Animator::currentStateName() const {
  return state_ >= 0 ? std::string_view(controller_->states()[state_].name) : std::string_view();
}

Stance Animator::currentStance() const { return state_ >= 0 ? controller_->states()[state_].stance : Stance::Idle; }

// For example, 1.5 seconds into a state of length 2 gives 0.75.
float Animator::normalizedTime() const { return state_ >= 0 ? stateTime_ / controller_->states()[state_].length : 0.f; }

void Animator::LateUpdate() {
  if (state_ < 0) return;
  // A negative speed runs the time backwards, but not below the state's start.
  stateTime_ = std::max(0.f, stateTime_ + world().time().deltaTime * speed_);
  if (!changed_ && normalizedTime() < nextExitTime_) return;
  // Cleared before the transitions are tried: EnterState raises it again, and clearing it
  // afterwards would lose the new state's first evaluation.
  changed_ = false;
  TryTransitions();
  // Computed last, so it belongs to the state that is current after any transition.
  nextExitTime_ = NextExitTime();
}

bool Animator::Holds(const AnimatorCondition& c) const {
  const Parameter& p = parameters_[c.parameter];
  switch (c.test) {
    case AnimatorCondition::Test::TriggerSet:
      return p.boolValue;
    case AnimatorCondition::Test::BoolEquals:
      return p.boolValue == c.boolValue;
    case AnimatorCondition::Test::FloatGreater:
      return p.floatValue > c.threshold;
    case AnimatorCondition::Test::FloatLess:
      return p.floatValue < c.threshold;
  }
  return false;
}

// At most one transition per evaluation: the first, in controller order, whose conditions hold.
bool Animator::TryTransitions() {
  // Tried before the state's own transitions, so an any-state transition wins when both could
  // fire.
  for (const AnimatorTransition& t : controller_->anyStateTransitions()) {
    // Re-entering the playing state is only asked for by a trigger; a bool or float
    // condition that keeps holding would otherwise restart it every frame.
    if (t.to == state_ && !t.testsTrigger) continue;
    if (TryTransition(t)) return true;
  }
  for (const AnimatorTransition& t : controller_->transitionsFrom(state_))
    if (TryTransition(t)) return true;
  return false;
}

// Exit times already reached are left out, as the evaluation just done has tested them; if their
// conditions blocked them, only a change can free them, and that raises the flag. At 0.6 with exit
// times 0.5 and 0.9, the next is 0.9.
float Animator::NextExitTime() const {
  const float now = normalizedTime();
  float next = std::numeric_limits<float>::infinity();
  for (const AnimatorTransition& t : controller_->transitionsFrom(state_))
    if (t.exitTime && *t.exitTime > now) next = std::min(next, *t.exitTime);
  return next;
}

bool Animator::TryTransition(const AnimatorTransition& t) {
  if (t.exitTime && (speed_ == 0.f || normalizedTime() < *t.exitTime)) return false;
  for (const AnimatorCondition& c : t.conditions)
    if (!Holds(c)) return false;
  // Triggers are cleared only once every condition has held, so a transition that fails halfway
  // leaves them set for others.
  for (const AnimatorCondition& c : t.conditions)
    if (c.test == AnimatorCondition::Test::TriggerSet) parameters_[c.parameter].boolValue = false;
  EnterState(t.to);
  return true;
}

}  // namespace engine
