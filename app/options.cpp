#include "app/options.hpp"

#include <charconv>
#include <cmath>
#include <utility>

namespace app {

namespace {

template <class T> T Number(const std::string& flag, const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) throw UsageError(flag + ": expected a number, got \"" + text + "\"");
  return value;
}

}  // namespace

const char* UsageText() {
  return "usage: haunt [--headless] [--scene NAME|INDEX|FILE] [--frames N | --seconds S] [--dt SECONDS]\n"
         "             [--input FILE] [--trace FILE] [--dump-state FILE] [--data-dir DIR] [--seed N]\n"
         "             [--screenshot FILE [--at SECONDS]] [--demo] [--width W --height H] [--assets DIR]\n";
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(flag + ": missing value");
      return args[++i];
    };
    if (flag == "--headless") o.headless = true;
    else if (flag == "--demo") o.demo = true;
    else if (flag == "--help" || flag == "-h") o.help = true;
    else if (flag == "--scene") o.scene = value();
    else if (flag == "--frames") o.frames = Number<int>(flag, value());
    else if (flag == "--seconds") o.seconds = Number<double>(flag, value());
    else if (flag == "--dt") o.dt = Number<double>(flag, value());
    else if (flag == "--input") o.input = value();
    else if (flag == "--trace") o.trace = value();
    else if (flag == "--dump-state") o.dumpState = value();
    else if (flag == "--data-dir") o.dataDir = value();
    else if (flag == "--assets") o.assets = value();
    else if (flag == "--seed") o.seed = Number<unsigned long long>(flag, value());
    else if (flag == "--screenshot") o.screenshot = value();
    else if (flag == "--at") o.screenshotAt = Number<double>(flag, value());
    else if (flag == "--width") { o.width = Number<int>(flag, value()); o.sizeGiven = true; }
    else if (flag == "--height") { o.height = Number<int>(flag, value()); o.sizeGiven = true; }
    else throw UsageError("unknown option \"" + flag + "\"");
  }
  if (o.frames && o.seconds) throw UsageError("--frames and --seconds: give one, not both");
  if (o.frames && *o.frames < 0) throw UsageError("--frames: must not be negative");
  if (o.seconds && !(*o.seconds >= 0)) throw UsageError("--seconds: must not be negative");
  if (!(o.dt > 0 && o.dt <= 1)) throw UsageError("--dt: expected seconds in (0, 1]");
  if (o.width <= 0 || o.height <= 0 || o.width > 16384 || o.height > 16384)
    throw UsageError("--width/--height: expected 1 to 16384 pixels");
  if (o.screenshotAt && !o.screenshot) throw UsageError("--at: goes with --screenshot");
  if (o.demo) {
    // The demo chooses its levels, their input and their length, and takes its own pictures.
    const std::pair<bool, const char*> clashes[] = {{o.scene.has_value(), "--scene"},
                                                    {o.input.has_value(), "--input"},
                                                    {o.frames.has_value(), "--frames"},
                                                    {o.seconds.has_value(), "--seconds"},
                                                    {o.screenshot.has_value(), "--screenshot"}};
    for (const auto& [given, flag] : clashes)
      if (given) throw UsageError(std::string("--demo plays every level by itself: ") + flag + " does not go with it");
  }
  return o;
}

}  // namespace app
