/*
 * Turns the command line into an Options, or throws UsageError for what it cannot accept.
 * ParseOptions first loops over the flags, which may come in any order, with Number checking each
 * numeric value by itself. The checks between flags come after the loop, since they need the whole
 * line read. RunFrames serves there as a check too: its result is dropped and only its throw
 * matters.
 */
#include "app/options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/core/quote.hpp"
#include "engine/scene/registry.hpp"

namespace app {

namespace {

// The limit is also written out in PictureSide's message and in the help text; change all three
// together.
constexpr int kMaxPictureSide = 16384;

// The flag's value as a T, refused unless all of it is one and `fits` holds for it.
template <class T, class Fits>
T Number(const std::string& flag, const std::string& text, std::string_view expected, Fits fits) {
  T value{};
  const char* end = text.data() + text.size();
  // from_chars skips no spaces and ignores the locale. It stops at the first character that does
  // not fit, so "12px" reads as 12 with ptr at the "p" and is refused below; an empty text or a
  // number too big for T sets ec.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !fits(value))
    throw UsageError(flag + ": expected " + std::string(expected) + ", got " + engine::Quote(text));
  return value;
}

double Seconds(const std::string& flag, const std::string& text) {
  // from_chars reads "inf" and "nan" as doubles, hence the isfinite test.
  return Number<double>(flag, text, "a number of seconds >= 0", [](double s) { return std::isfinite(s) && s >= 0; });
}

int PictureSide(const std::string& flag, const std::string& text) {
  return Number<int>(flag, text, "a whole number of pixels from 1 to 16384",
                     [](int px) { return px >= 1 && px <= kMaxPictureSide; });
}

}  // namespace

const char* HelpText() {
  // One literal joined from its pieces, so the pointer stays valid for the whole run. The defaults
  // are typed in by hand and have to follow those in Options.
  return "usage: haunt [--headless] [--scene NAME|INDEX|FILE] [--frames N | --seconds S] [--dt SECONDS] ...\n"
         "\n"
         "  (no options)              play from scene 0 in a window; with no display, run the demo headless\n"
         "  --headless                no window; fixed frame time (--dt)\n"
         "  --scene NAME|INDEX|FILE   start there instead of scene 0 (a path loads that file alone)\n"
         "  --frames N | --seconds S  how long a run lasts; by default, headless or with --screenshot, the\n"
         "                            input script and 2 s more, else 10 s; a window plays until closed\n"
         "  --dt SECONDS              the fixed frame time, in (0, 1] (default 1/60); given, a window runs at it\n"
         "  --input FILE              scripted input: timed touches, axes, clicks and method calls\n"
         "  --trace FILE              observable events, JSON Lines\n"
         "  --record FILE             keep the play in the window as an --input walkthrough, written as it\n"
         "                            goes; with --dt, it replays headless to the same outcome\n"
         "  --force                   let --record overwrite an existing file\n"
         "  --dump-state FILE         every object, component, the settings and the coins at exit, JSON\n"
         "  --data-dir DIR            where progress, analytics and the log live (default: XDG data dir)\n"
         "  --seed N                  random seed\n"
         "  --screenshot FILE         PNG of the frame at the run's end; works with no display (software GL);\n"
         "                            a window run given no length ends once it is written\n"
         "  --at SECONDS              the moment of the --screenshot instead\n"
         "  --frame-times FILE        each window frame's time, one line a frame: the scene, the milliseconds\n"
         "                            from the frame's start to its picture shown (what F3 shows), then\n"
         "                            those of its phases: events, update, build, draw, show\n"
         "  --demo                    the walkthroughs play every level by themselves\n"
         "  --width W --height H      picture in pixels, 1 to 16384 (default 1080 x 1920, portrait; a\n"
         "                            window opens at this size); the game's screen is 1080 wide at its aspect\n"
         "  --assets DIR              the assets folder (default: found next to the executable)\n"
         "  --help                    this text\n"
         "\n"
         "Exit codes: 0 done, 2 bad usage, 3 bad asset or scene data, 1 any other failure.\n";
}

int64_t RunFrames(double seconds, double dt, const std::string& source) {
  // The small subtraction keeps a quotient such as 3.0000000000000004 at 3 frames instead of 4. A
  // real remainder still rounds up: 0.5 s at 0.2 is 2.5, so 3 frames.
  const double frames = std::ceil(seconds / dt - 1e-9);
  // Written as a negated <= so that NaN is refused along with infinity, which a tiny dt can
  // produce. It has to come before the cast below, which is undefined for a double that int64_t
  // cannot hold.
  if (!(frames <= static_cast<double>(kMaxRunFrames)))
    throw UsageError(source + ": " + engine::NumberText(seconds) + " s at --dt " + engine::NumberText(dt) +
                     " is more frames than a run can count (" + std::to_string(kMaxRunFrames) + ")");
  return std::max<int64_t>(0, static_cast<int64_t>(frames));
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    // A reference into args, so it still names the flag after value() has moved i on.
    const std::string& flag = args[i];
    // Takes the next argument and steps i onto it, so the loop's own increment goes on to the flag
    // after. The argument is taken whatever it looks like: in "--frames -5" the -5 reaches the
    // range check and gets its message.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(flag + ": missing value");
      return args[++i];
    };
    if (flag == "--headless")
      o.headless = true;
    else if (flag == "--demo")
      o.demo = true;
    else if (flag == "--help" || flag == "-h")
      o.help = true;
    else if (flag == "--scene")
      o.scene = value();
    else if (flag == "--frames")
      o.frames = Number<int64_t>(flag, value(), "a whole number of frames >= 0",
                                 [](int64_t n) { return n >= 0 && n <= kMaxRunFrames; });
    else if (flag == "--seconds")
      o.seconds = Seconds(flag, value());
    else if (flag == "--dt") {
      // NaN fails s > 0 and infinity fails s <= 1, so neither needs a test of its own. Zero is
      // refused because RunFrames divides by dt.
      o.dt = Number<double>(flag, value(), "a number of seconds in (0, 1]", [](double s) { return s > 0 && s <= 1; });
      o.dtGiven = true;
    } else if (flag == "--record")
      o.record = value();
    else if (flag == "--force")
      o.force = true;
    else if (flag == "--input")
      o.input = value();
    else if (flag == "--trace")
      o.trace = value();
    else if (flag == "--dump-state")
      o.dumpState = value();
    else if (flag == "--data-dir")
      o.dataDir = value();
    else if (flag == "--assets")
      o.assets = value();
    else if (flag == "--seed")
      o.seed = Number<unsigned long long>(flag, value(), "a whole number >= 0", [](auto) { return true; });
    else if (flag == "--screenshot")
      o.screenshot = value();
    else if (flag == "--at")
      o.screenshotAt = Seconds(flag, value());
    else if (flag == "--frame-times")
      o.frameTimes = value();
    else if (flag == "--width") {
      o.width = PictureSide(flag, value());
      // Set even when the size given equals the default, which width and height alone could not
      // tell.
      o.sizeGiven = true;
    } else if (flag == "--height") {
      o.height = PictureSide(flag, value());
      o.sizeGiven = true;
    } else
      throw UsageError("unknown option " + engine::Quote(flag));
  }
  if (o.frames && o.seconds) throw UsageError("--frames and --seconds: give one, not both");
  // The lengths in seconds become frames of --dt: refused here, before anything opens.
  if (o.seconds) RunFrames(*o.seconds, o.dt, "--seconds");
  // Needs the final dt, so it cannot move into the loop: "--seconds 5 --dt 0.1" and the reverse
  // order both mean 50 frames.
  if (o.screenshotAt) RunFrames(*o.screenshotAt, o.dt, "--at");
  if (o.screenshotAt && !o.screenshot) throw UsageError("--at: goes with --screenshot");
  if (o.force && !o.record) throw UsageError("--force: goes with --record");
  if (o.frameTimes && o.headless)
    throw UsageError("--frame-times: times the window's frames; it does not go with --headless");
  if (o.record) {
    // What is kept is the player's own play in the window.
    const std::pair<bool, const char*> clashes[] = {
        {o.headless, "--headless"}, {o.demo, "--demo"}, {o.input.has_value(), "--input"}};
    // The first clash in the table's order is the one reported; the others stay unmentioned until
    // it is gone.
    for (const auto& [given, flag] : clashes)
      if (given)
        throw UsageError(std::string("--record keeps a player's play in the window: ") + flag + " does not go with it");
  }
  if (o.demo) {
    // The demo chooses its levels, their input and their length, and takes its own pictures.
    const std::pair<bool, const char*> clashes[] = {{o.scene.has_value(), "--scene"},
                                                    {o.input.has_value(), "--input"},
                                                    {o.frames.has_value(), "--frames"},
                                                    {o.seconds.has_value(), "--seconds"},
                                                    {o.screenshot.has_value(), "--screenshot"}};
    // --at needs no row here: it is refused above without --screenshot, which has one. --record
    // with --demo is refused above as well.
    for (const auto& [given, flag] : clashes)
      if (given) throw UsageError(std::string("--demo plays every level by itself: ") + flag + " does not go with it");
  }
  return o;
}

}  // namespace app
