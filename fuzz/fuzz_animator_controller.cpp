// Arbitrary bytes as an animator controller file. The reader must refuse a bad file with one
// ControllerError line; a controller it builds must hold only indices an Animator can follow.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "engine/animation/animator_controller.hpp"
#include "fuzz/fuzz_input.hpp"

namespace {

// Aborts rather than throws, so the failure cannot be mistaken for a refusal and caught below.
void Broken(const char* what) {
  std::fprintf(stderr, "fuzz: a loaded controller %s\n", what);
  std::abort();
}

void CheckTransitions(const engine::AnimatorController& c, std::span<const engine::AnimatorTransition> transitions) {
  const int states = static_cast<int>(c.states().size());
  const int parameters = static_cast<int>(c.parameters().size());
  for (const engine::AnimatorTransition& t : transitions) {
    // The any-state marker is exempt from the range check, since it stands for no single state; a
    // target has no such exception.
    if (t.from != engine::AnimatorTransition::kAnyState && (t.from < 0 || t.from >= states))
      Broken("has a transition from no state");
    if (t.to < 0 || t.to >= states) Broken("has a transition to no state");
    for (const engine::AnimatorCondition& condition : t.conditions)
      if (condition.parameter < 0 || condition.parameter >= parameters) Broken("tests no parameter");
  }
}

void CheckConsistent(const engine::AnimatorController& c) {
  const int states = static_cast<int>(c.states().size());
  // A controller with no states is accepted, and its default state is then not checked.
  if (states > 0 && (c.defaultState() < 0 || c.defaultState() >= states)) Broken("starts in no state");
  CheckTransitions(c, c.anyStateTransitions());
  for (int s = 0; s < states; ++s) CheckTransitions(c, c.transitionsFrom(s));
  // Each parameter's hash must lead back to its own index. Two parameters with the same hash would
  // fail here, because one lookup cannot return both indices.
  for (size_t p = 0; p < c.parameters().size(); ++p)
    if (c.FindParameter(c.parameters()[p].hash) != static_cast<int>(p)) Broken("finds another parameter by hash");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = fuzz::WriteInput(data, size, "Fuzzed.json");
  try {
    // Only a ControllerError counts as a refusal. Any other exception leaves this function
    // uncaught and ends the run as a failure.
    CheckConsistent(engine::AnimatorController::Load(file, "assets/animators/Fuzzed.json"));
  } catch (const engine::ControllerError& e) {
    fuzz::RequireOneLine(e.what(), "a controller refusal");
  }
  return 0;
}
