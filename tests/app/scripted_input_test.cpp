#include <gtest/gtest.h>

#include <fstream>

#include "run_haunt.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// A bad event stops the run with exit 3 and one line naming the file and the event: when the
// file is read, or, for an object the running scene lacks, when the event fires.
TEST(ScriptedInputTest, BadEventExitsThreeWithOneLineNamingFileAndEvent) {
  struct Case {
    const char* events;
    const char* message;
  };
  const Case cases[] = {
      {R"([{"t": 0.1, "click": "@door"}, {"t": 0.2, "touch": {"finger": 0, "phase": "began", "pos": [540, "x"]}}])",
       R"(events[1]: touch.pos[1]: expected a number, got "x")"},
      {R"([{"t": 100000000, "click": "@door"}])", R"(events[0]: t: expected seconds from 0 to 1e+07, got 1e+08)"},
      {R"([{"t": 0.2, "call": {"target": "@door", "method": "SetActive", "arg": true}}, {"t": 0.5, "click": "@nobody"}])",
       R"(events[1]: click: no object with id "nobody" (in scene "Sandbox"))"},
  };
  const fs::path dir = FreshFolder("scripted_input");
  const std::string scene = SourceDir() + "/tests/fixtures/scenes/sandbox.json";
  for (const Case& c : cases) {
    const fs::path input = dir / "walk.json";
    std::ofstream(input) << R"({"events": )" << c.events << "}";
    RunResult r = RunHaunt("--headless --data-dir " + (dir / "data").string() + " --scene " + scene +
                           " --frames 60 --input " + input.string());
    EXPECT_EQ(r.exitCode, 3) << c.events;
    EXPECT_EQ(r.stderrText, "haunt: " + input.string() + ": " + c.message + "\n");
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace apptest
