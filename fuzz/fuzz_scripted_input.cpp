// Arbitrary bytes as a scripted input file (--input, walkthroughs). The reader must refuse a
// bad file with one SceneError line, or hand back events in time order, none beyond the latest.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/input/scripted_input_file.hpp"
#include "engine/scene/registry.hpp"
#include "fuzz/fuzz_input.hpp"
#include "game/register_all.hpp"

namespace {

// Calls that name their target's type are checked against the real bound methods.
struct AllTypes {
  engine::Registry registry;
  AllTypes() { game::RegisterAllTypes(registry); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const AllTypes types;
  const auto file = fuzz::WriteInput(data, size, "input.json");
  try {
    const engine::ScriptedInputFile input = engine::ReadScriptedInput(file, types.registry);
    auto earlier = [](const engine::ScriptedEvent& a, const engine::ScriptedEvent& b) { return a.t < b.t; };
    auto tooLate = [](const engine::ScriptedEvent& e) { return !(e.t <= engine::kMaxScriptedTime); };
    if (!std::is_sorted(input.events.begin(), input.events.end(), earlier) ||
        std::any_of(input.events.begin(), input.events.end(), tooLate)) {
      std::fprintf(stderr, "fuzz: scripted events out of time order or beyond the latest time\n");
      std::abort();
    }
  } catch (const engine::SceneError& e) {
    fuzz::RequireOneLine(e.what(), "a scripted input refusal");
  }
  return 0;
}
