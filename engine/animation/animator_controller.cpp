/*
 * Reads animator controllers from JSON and refuses malformed ones with an error that says where in
 * the file the problem is. FromJson takes parameters and states first, because transitions name
 * them but are stored with their indices. GroupTransitions then sorts the transitions by source
 * state and notes where each group begins, which the two span lookups depend on. While reading, a
 * chain of Reader objects tracks the position, each pointing at the one around it.
 */
#include "engine/animation/animator_controller.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/animation/animator.hpp"
#include "engine/core/quote.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_loader.hpp"

namespace engine {

namespace {

// Reserved for the "from" of a transition; FromJson refuses a state with this name, so the two
// cannot be confused.
constexpr std::string_view kAnyStateName = "any";

// Where in the file a value is, for messages: a step from the reader of the value around it,
// spelled out only when something is wrong (most files are right). A reader must outlive the
// readers of the values inside it, so the compiler refuses a step from a temporary reader.
class Reader {
 public:
  // Keeps only a pointer, so the string must outlive this reader and all those made from it.
  explicit Reader(const std::string& file) : file_(&file) {}

  // Being noreturn lets ReadKind end in a call to it without returning a value.
  [[noreturn]] void Fail(const std::string& what) const { throw ControllerError(Where() + ": " + what); }
  Reader At(const char* key) const& { return Reader(*this, key, 0, nullptr); }
  Reader At(size_t index) const& { return Reader(*this, nullptr, index, nullptr); }
  // The entry once its name is known, so messages say which state or parameter is wrong.
  Reader Named(const std::string& name) const& { return Reader(*this, nullptr, 0, &name); }
  Reader At(const char*) const&& = delete;
  Reader At(size_t) const&& = delete;
  Reader Named(const std::string&) const&& = delete;

  // Refusing unknown keys turns a misspelt optional field into an error; otherwise its default
  // would quietly apply.
  void ExpectObject(const Json& v, std::initializer_list<std::string_view> allowed) const {
    if (!v.is_object()) Fail("expected an object, got " + Describe(v));
    for (auto& [key, value] : v.items())
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) Fail("unknown field " + Quote(key));
  }
  const Json& Array(const Json& v, const char* key) const {
    // Static, so the reference returned for an absent key stays valid and callers simply loop zero
    // times.
    static const Json kEmpty = Json::array();
    if (!v.contains(key)) return kEmpty;
    const Json& a = v[key];
    if (!a.is_array()) At(key).Fail("expected an array, got " + Describe(a));
    return a;
  }
  std::string String(const Json& v, const char* key) const {
    // A missing key is reported at the enclosing entry, a wrong value at the key itself.
    if (!v.contains(key)) Fail(std::string("missing ") + Quote(key));
    const Json& s = v[key];
    if (!s.is_string() || s.get_ref<const std::string&>().empty()) At(key).Fail("expected a name, got " + Describe(s));
    return s.get<std::string>();
  }
  float Number(const Json& v, const char* key, float fallback) const {
    // Only an absent key takes the fallback; one that holds null is present and fails the type
    // test below.
    if (!v.contains(key)) return fallback;
    if (!v[key].is_number()) At(key).Fail("expected a number, got " + Describe(v[key]));
    // Checked after narrowing: a double beyond float's range would come through as infinity.
    const float value = v[key].get<float>();
    if (!std::isfinite(value)) At(key).Fail("expected a finite number, got " + Describe(v[key]));
    return value;
  }
  bool Bool(const Json& v, const char* key, bool fallback) const {
    if (!v.contains(key)) return fallback;
    if (!v[key].is_boolean()) At(key).Fail("expected true or false, got " + Describe(v[key]));
    return v[key].get<bool>();
  }

 private:
  Reader(const Reader& outer, const char* key, size_t index, const std::string* name)
      : outer_(&outer), key_(key), index_(index), name_(name) {}

  // Builds the path from the outside in by recursion: with the source "a.json", the second
  // condition of the third transition reads a.json.transitions[2].conditions[1].
  std::string Where() const {
    if (!outer_) return *file_;
    std::string where = outer_->Where();
    if (name_) return where + " " + Quote(*name_);
    if (key_) return where + "." + key_;
    return where + "[" + std::to_string(index_) + "]";
  }

  const std::string* file_ = nullptr;  // for the file's own reader, whose outer_ is null
  const Reader* outer_ = nullptr;
  // The step from outer_: a key, else a name, else an index.
  const char* key_ = nullptr;
  size_t index_ = 0;
  const std::string* name_ = nullptr;
};

Stance ReadStance(const Reader& at, const Json& state) {
  // No pose means Idle, while an unknown pose is an error and does not fall back to it.
  if (!state.contains("pose")) return Stance::Idle;
  const std::string pose = at.String(state, "pose");
  const std::optional<Stance> stance = StanceNamed(pose);
  if (!stance) at.At("pose").Fail("no stance " + Quote(pose) + " (expected one of " + StanceNameList() + ")");
  return *stance;
}

ParameterKind ReadKind(const Reader& at, const Json& v) {
  std::string type = at.String(v, "type");
  if (type == "trigger") return ParameterKind::Trigger;
  if (type == "bool") return ParameterKind::Bool;
  if (type == "float") return ParameterKind::Float;
  at.At("type").Fail("expected \"trigger\", \"bool\" or \"float\", got " + Quote(type));
}

}  // namespace

AnimatorController AnimatorController::FromJson(const Json& json, const std::string& source) {
  Reader root(source);
  root.ExpectObject(json, {"parameters", "states", "defaultState", "transitions"});
  AnimatorController c;

  const Json& parameters = root.Array(json, "parameters");
  const Reader parameterList = root.At("parameters");
  for (size_t i = 0; i < parameters.size(); ++i) {
    const Reader entry = parameterList.At(i);
    const Json& p = parameters[i];
    entry.ExpectObject(p, {"name", "type", "default"});
    AnimatorParameter param;
    param.name = entry.String(p, "name");
    // Points at param.name, so it must not be used once param is moved into the list at the end of
    // the loop body.
    const Reader at = entry.Named(param.name);
    param.hash = Animator::StringToHash(param.name);
    param.kind = ReadKind(at, p);
    if (param.kind == ParameterKind::Trigger && p.contains("default")) at.Fail("a trigger has no default");
    if (param.kind == ParameterKind::Bool) param.defaultBool = at.Bool(p, "default", false);
    if (param.kind == ParameterKind::Float) param.defaultFloat = at.Number(p, "default", 0.f);
    // Compared by hash, because that is all the animator has at run time: two names with the same
    // hash could not be told apart. The new parameter is not in the list yet, so it cannot match
    // itself.
    if (c.FindParameter(param.hash) >= 0)
      at.Fail("parameter " + Quote(param.name) + " is declared twice (or its hash clashes)");
    c.parameters_.push_back(std::move(param));
  }

  const Json& states = root.Array(json, "states");
  const Reader stateList = root.At("states");
  for (size_t i = 0; i < states.size(); ++i) {
    const Reader entry = stateList.At(i);
    const Json& s = states[i];
    entry.ExpectObject(s, {"name", "length", "loop", "pose"});
    AnimatorState state;
    state.name = entry.String(s, "name");
    const Reader at = entry.Named(state.name);
    if (state.name == kAnyStateName) at.Fail("\"any\" names every state in transitions; pick another state name");
    // Names must be unique because transitions find their states by name, and FindState would
    // return only the first.
    if (c.FindState(state.name) >= 0) at.Fail("state " + Quote(state.name) + " is declared twice");
    state.length = at.Number(s, "length", 1.f);
    // Animator::normalizedTime divides by the length, so zero has to be refused as well as
    // negative values.
    if (!(state.length > 0.f)) at.At("length").Fail("must be more than 0 seconds");
    state.loop = at.Bool(s, "loop", false);
    state.stance = ReadStance(at, s);
    c.states_.push_back(std::move(state));
  }

  if (json.contains("defaultState")) {
    std::string name = root.String(json, "defaultState");
    c.defaultState_ = c.FindState(name);
    if (c.defaultState_ < 0) root.At("defaultState").Fail("no state " + Quote(name));
  } else if (!c.states_.empty()) {
    // Without a "defaultState" the first state in the file is the one entered.
    c.defaultState_ = 0;
  }

  // Looks among the states already read, which is why all of them are read before any transition.
  // A transition may therefore lead to a state listed anywhere in the file.
  auto stateIndex = [&c](const Reader& at, const std::string& name) {
    int index = c.FindState(name);
    if (index < 0) at.Fail("no state " + Quote(name));
    return index;
  };
  auto parameterIndex = [&c](const Reader& at, const std::string& name, ParameterKind kind, const char* kindName) {
    int index = c.FindParameter(Animator::StringToHash(name));
    if (index < 0) at.Fail("no parameter " + Quote(name));
    // The kind is checked here because Holds reads the boolean or the float by the condition's
    // test alone, without looking at the parameter's kind.
    if (c.parameters_[index].kind != kind) at.Fail("parameter " + Quote(name) + " is not a " + kindName);
    return index;
  };

  const Json& transitions = root.Array(json, "transitions");
  const Reader transitionList = root.At("transitions");
  for (size_t i = 0; i < transitions.size(); ++i) {
    const Reader at = transitionList.At(i);
    const Json& t = transitions[i];
    at.ExpectObject(t, {"from", "to", "conditions", "exitTime"});
    AnimatorTransition tr;
    std::string from = at.String(t, "from");
    tr.from = from == kAnyStateName ? AnimatorTransition::kAnyState : stateIndex(at.At("from"), from);
    tr.to = stateIndex(at.At("to"), at.String(t, "to"));
    if (t.contains("exitTime")) {
      // Exit times are measured against the length of the source state, and NextExitTime looks
      // only at the current state's own transitions.
      if (tr.from == AnimatorTransition::kAnyState)
        at.At("exitTime").Fail("an exit time needs a source state, not \"any\"");
      // The key is known to be present, so the fallback is not used. The unit is state lengths,
      // not seconds: 0.5 in a state of length 2 comes due after 1 second at speed 1. Values above
      // 1 are accepted, as normalised time grows past 1.
      tr.exitTime = at.Number(t, "exitTime", 1.f);
      if (*tr.exitTime < 0.f) at.At("exitTime").Fail("must not be negative");
    }
    const Json& conditions = at.Array(t, "conditions");
    const Reader conditionList = at.At("conditions");
    for (size_t j = 0; j < conditions.size(); ++j) {
      const Reader cat = conditionList.At(j);
      const Json& cj = conditions[j];
      cat.ExpectObject(cj, {"trigger", "bool", "value", "float", "greater", "less"});
      AnimatorCondition cond;
      // Each test counts as 0 or 1, so an empty condition gives 0 and one with both "trigger" and
      // "bool" gives 2; both are refused.
      int kinds = cj.contains("trigger") + cj.contains("bool") + cj.contains("float");
      if (kinds != 1) cat.Fail("expected exactly one of \"trigger\", \"bool\" or \"float\"");
      if (cj.contains("trigger")) {
        cond.parameter = parameterIndex(cat, cat.String(cj, "trigger"), ParameterKind::Trigger, "trigger");
        cond.test = AnimatorCondition::Test::TriggerSet;
      } else if (cj.contains("bool")) {
        cond.parameter = parameterIndex(cat, cat.String(cj, "bool"), ParameterKind::Bool, "bool");
        cond.test = AnimatorCondition::Test::BoolEquals;
        // "value" may be left out, so naming a bool alone asks for it to be true.
        cond.boolValue = cat.Bool(cj, "value", true);
      } else {
        cond.parameter = parameterIndex(cat, cat.String(cj, "float"), ParameterKind::Float, "float");
        // Equal when both are present or both are absent, which are the two cases to refuse.
        if (cj.contains("greater") == cj.contains("less"))
          cat.Fail("a float condition needs exactly one of \"greater\" or \"less\"");
        cond.test = cj.contains("greater") ? AnimatorCondition::Test::FloatGreater : AnimatorCondition::Test::FloatLess;
        cond.threshold = cat.Number(cj, cj.contains("greater") ? "greater" : "less", 0.f);
      }
      // ExpectObject let through the keys of all three kinds, so those that do not fit this kind
      // are caught here, once the test is known.
      if (cond.test != AnimatorCondition::Test::BoolEquals && cj.contains("value"))
        cat.Fail("\"value\" belongs to bool conditions");
      if (cond.test == AnimatorCondition::Test::BoolEquals && (cj.contains("greater") || cj.contains("less")))
        cat.Fail("\"greater\" and \"less\" belong to float conditions");
      // Lets Animator::TryTransitions re-enter the playing state through an any-state transition,
      // which it skips when no trigger is tested.
      tr.testsTrigger = tr.testsTrigger || cond.test == AnimatorCondition::Test::TriggerSet;
      tr.conditions.push_back(cond);
    }
    // Without either it would fire on every evaluation.
    if (tr.conditions.empty() && !tr.exitTime) at.Fail("a transition needs conditions or an exitTime");
    c.transitions_.push_back(std::move(tr));
  }
  // Must come after the last transition is added, since the group starts are positions in the
  // finished, sorted list.
  c.GroupTransitions();
  return c;
}

AnimatorController AnimatorController::Load(const std::filesystem::path& file, const std::string& source) {
  Json json;
  try {
    json = ReadJsonFile(file, source);
  } catch (const SceneError& e) {
    // Rethrown as the type the animator catches, so an unreadable file is handled like one with
    // bad content.
    throw ControllerError(e.what());
  }
  return FromJson(json, source);
}

void AnimatorController::GroupTransitions() {
  // kAnyState is -1, so sorting on the source puts the any-state group first; stable keeps
  // file order within each group.
  std::stable_sort(transitions_.begin(), transitions_.end(),
                   [](const AnimatorTransition& a, const AnimatorTransition& b) { return a.from < b.from; });
  // One entry more than there are states, so the last state's group has an end too. With three
  // states and transitions from -1, -1, 0 and 2, the starts are 2, 3, 3 and 4: two any-state
  // transitions, one from state 0, none from state 1 and one from state 2.
  firstFrom_.resize(states_.size() + 1);
  for (size_t state = 0; state <= states_.size(); ++state) {
    auto first = std::partition_point(transitions_.begin(), transitions_.end(), [state](const AnimatorTransition& t) {
      return t.from < static_cast<int>(state);
    });
    firstFrom_[state] = static_cast<size_t>(first - transitions_.begin());
  }
}

std::span<const AnimatorTransition> AnimatorController::anyStateTransitions() const {
  // The first state's group begins where the any-state group ends, so that start is also the
  // any-state count. The span points into this controller and must not outlive it.
  return std::span(transitions_).first(firstFrom_[0]);
}

std::span<const AnimatorTransition> AnimatorController::transitionsFrom(int state) const {
  // The state must be a real index: -1 would read before the first start. Animator::LateUpdate
  // returns early for -1, before it gets here. A state without transitions gives an empty span.
  return std::span(transitions_).subspan(firstFrom_[state], firstFrom_[state + 1] - firstFrom_[state]);
}

int AnimatorController::FindParameter(int hash) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].hash == hash) return static_cast<int>(i);
  // -1 stands for not found, which FromJson relies on both to spot duplicates and to refuse
  // unknown names.
  return -1;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
