/*
 * Feeds command lines, split into words the way a shell would split plain unquoted text, to
 * ParseOptions and checks what comes back: a UsageError with an exact message, or the parsed
 * values. RunFrames is also called directly, since it turns seconds and a step into a frame count
 * and can itself refuse. The help text is read back as data, so its column layout is part of what
 * the last test relies on.
 */
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace app {
namespace {

// Splits on whitespace only, so a quoted argument holding a space would fall apart into two words.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Each refusal names the flag and the value, whatever made the value unusable.
TEST(OptionsTest, NumbersThatCannotRunAreRefusedNamingTheFlagAndTheValue) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--at nan", R"(--at: expected a number of seconds >= 0, got "nan")"},
      {"--at -1", R"(--at: expected a number of seconds >= 0, got "-1")"},
      {"--seconds inf", R"(--seconds: expected a number of seconds >= 0, got "inf")"},
      {"--seconds 1e400", R"(--seconds: expected a number of seconds >= 0, got "1e400")"},
      {"--frames -1", R"(--frames: expected a whole number of frames >= 0, got "-1")"},
      {"--frames 4503599627370497", R"(--frames: expected a whole number of frames >= 0, got "4503599627370497")"},
      {"--dt 0", R"(--dt: expected a number of seconds in (0, 1], got "0")"},
      {"--dt nan", R"(--dt: expected a number of seconds in (0, 1], got "nan")"},
      {"--width 0", R"(--width: expected a whole number of pixels from 1 to 16384, got "0")"},
      {"--height 16385", R"(--height: expected a whole number of pixels from 1 to 16384, got "16385")"},
      {"--seed -1", R"(--seed: expected a whole number >= 0, got "-1")"},
      {"--seconds 1e19 --dt 1", "--seconds: 1e+19 s at --dt 1 is more frames than a run can count (4503599627370496)"},
      {"--screenshot a.png --at 1e17",
       "--at: 1e+17 s at --dt 0.0166667 is more frames than a run can count (4503599627370496)"},
  };
  // A failed row does not stop the loop, because both checks are non-fatal. An exception other
  // than UsageError is not caught here and ends the test at that row.
  for (const auto& c : cases) {
    try {
      ParseOptions(Words(c.args));
      ADD_FAILURE() << c.args << " was accepted";
    } catch (const UsageError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.args;
    }
  }
}

TEST(OptionsTest, LongRunsThatCanRunAreAccepted) {
  const Options o = ParseOptions(Words("--headless --seconds 1e6 --dt 1 --screenshot a.png --at 0"));
  EXPECT_EQ(RunFrames(*o.seconds, o.dt, "--seconds"), 1'000'000);
  EXPECT_EQ(o.screenshotAt, 0.0);
  // The limit is inclusive: 4503599627370496 frames parse, while the table above refuses one frame
  // more.
  EXPECT_EQ(ParseOptions(Words("--frames 4503599627370496")).frames, kMaxRunFrames);
}

TEST(OptionsTest, RunFramesCoverTheSecondsAndRefuseWhatCannotBeCounted) {
  // The count rounds up to cover a partial frame: 0.01 s at 1/60 is 0.6 of a frame and gives 1.
  // Whole results must not be pushed up by floating-point error, so 0.5 s stays at 30 and not 31.
  const struct {
    double seconds, dt;
    int64_t frames;
  } fit[] = {{0, 1.0 / 60, 0}, {0.5, 1.0 / 60, 30}, {3, 1.0 / 60, 180}, {0.01, 1.0 / 60, 1}, {1e6, 1, 1'000'000}};
  for (const auto& c : fit) EXPECT_EQ(RunFrames(c.seconds, c.dt, "x"), c.frames) << c.seconds << " s at " << c.dt;
  // The 1 is the step in seconds, so 1e19 means 1e19 frames, far above the limit. Infinity and NaN
  // must be refused here as well, not just in the parser.
  for (double seconds : {1e19, 1e300, std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_THROW(RunFrames(seconds, 1, "x"), UsageError) << seconds;
}

// Every flag the parser knows is described in the help, not just named: each stands in the
// option column of a line that goes on to say what it does.
TEST(OptionsTest, HelpDescribesEveryOption) {
  constexpr size_t kOptionColumn = 28;
  std::vector<std::string> described;
  std::istringstream help(HelpText());
  for (std::string line; std::getline(help, line);) {
    // With the column at 28, a line needs at least 34 characters, so a flag followed by little or
    // no text does not count as described.
    if (!line.starts_with("  -") || line.size() <= kOptionColumn + 5) continue;
    // Cutting at the column keeps a flag that is merely mentioned in another option's description
    // from counting.
    const std::string options = line.substr(0, kOptionColumn) + " ";
    for (const std::string& word : Words(options))
      if (word.starts_with("--")) described.push_back(word);
  }
  for (const char* flag :
       {"--headless", "--scene", "--frames", "--seconds", "--dt", "--input", "--trace", "--dump-state", "--data-dir",
        "--seed", "--screenshot", "--at", "--demo", "--width", "--height", "--assets", "--help"})
    EXPECT_NE(std::find(described.begin(), described.end(), flag), described.end()) << flag << " is not described";
}

}  // namespace
}  // namespace app
