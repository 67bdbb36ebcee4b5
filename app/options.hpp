#pragma once
// The haunt command line.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool demo = false;
  std::optional<std::string> scene;  // name, index or file
  std::optional<int> frames;
  std::optional<double> seconds;
  double dt = 1.0 / 60.0;
  std::optional<std::string> input;
  std::optional<std::string> trace;
  std::optional<std::string> dumpState;
  std::optional<std::string> dataDir;
  std::optional<std::string> assets;
  std::optional<unsigned long long> seed;
  std::optional<std::string> screenshot;
  std::optional<double> screenshotAt;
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

Options ParseOptions(const std::vector<std::string>& args);
const char* UsageText();

}  // namespace app
