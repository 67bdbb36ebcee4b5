#pragma once
// The haunt command line.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool demo = false;
  std::optional<std::string> scene;  // name, index or file
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  double dt = 1.0 / 60.0;
  bool dtGiven = false;
  std::optional<std::string> input;
  std::optional<std::string> trace;
  std::optional<std::string> record;
  bool force = false;  // --record may overwrite its file
  std::optional<std::string> dumpState;
  std::optional<std::string> dataDir;
  std::optional<std::string> assets;
  std::optional<unsigned long long> seed;
  std::optional<std::string> screenshot;
  std::optional<double> screenshotAt;
  std::optional<std::string> frameTimes;  // each window frame's time, a line a frame
  int width = 1080;
  int height = 1920;
  bool sizeGiven = false;
  bool help = false;
};

// Bad usage; main prints the message and exits 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The longest run in frames: past it, scene time (a double) no longer grows by every frame.
inline constexpr int64_t kMaxRunFrames = int64_t{1} << 52;

Options ParseOptions(const std::vector<std::string>& args);
// The frames of `dt` that cover `seconds`, a rounding error short counting as covered; throws
// UsageError naming `source` (where the length came from) when that is past kMaxRunFrames.
int64_t RunFrames(double seconds, double dt, const std::string& source);

// What --help prints: every option and what it does.
const char* HelpText();
// Printed under a usage error's line.
inline constexpr const char* kUsageHint = "try \"haunt --help\"";

}  // namespace app
