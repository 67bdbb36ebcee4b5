#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "run_haunt.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;

struct BadRun {
  std::string args;     // after --headless --frames 1 --data-dir DIR
  std::string message;  // a distinctive part of the one stderr line
};

// What a player sees from a bad file: exit 3 and one line of our own, never a crash or the
// JSON library's exception text.
TEST(BadFilesTest, TheGameRefusesEachBadFileWithExitThreeAndOneLine) {
  const std::string bad = SourceDir() + "/tests/fixtures/bad/";
  fs::path dir = FreshFolder("bad_files");
  std::ofstream(dir / "deep.json") << std::string(100000, '[') + std::string(100000, ']');
  const BadRun runs[] = {
      {"--scene " + bad + "parent_cycle.json",
       R"(parent_cycle.json: object "c": parent: cycle "c" -> "b" -> "a" -> "c")"},
      {"--scene " + bad + "number_overflow.json",
       "number_overflow.json: invalid JSON: number overflow parsing '1e999'"},
      {"--scene " + bad + "name_not_string.json", "name_not_string.json: name: expected a string, got 7"},
      {"--scene " + bad + "haunt_reference_with_newline.json",
       R"(haunt_reference_with_newline.json: object "a": Gameplay.SetAnimationTrigger.ani: no object with id "gh\nost")"},
      {"--scene " + (dir / "deep.json").string(), "deep.json: invalid JSON: nested deeper than 64 levels"},
      {"--input " + bad + "input_number_overflow.json",
       "input_number_overflow.json: invalid JSON: number overflow parsing '1e999'"},
  };
  for (const BadRun& run : runs) {
    RunResult r = RunHaunt("--headless --frames 1 --data-dir " + (dir / "data").string() + " " + run.args);
    EXPECT_EQ(r.exitCode, 3) << run.args << "\n" << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    EXPECT_TRUE(r.stderrText.ends_with("\n")) << r.stderrText;
    EXPECT_NE(r.stderrText.find(run.message), std::string::npos) << r.stderrText;
    EXPECT_EQ(r.stderrText.find("[json.exception"), std::string::npos) << r.stderrText;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace apptest
