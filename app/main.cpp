// haunt: play in a window, or run headless for tests and demos (see README).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/run_modes.hpp"
#include "app/window_module.hpp"
#include "engine/core/quote.hpp"
#include "engine/scene/registry.hpp"

// Parses, picks a run mode and turns each failure into one line on stderr and an exit code. The
// options are checked as a whole before help is printed, so --help beside a bad option still exits
// with 2. With --headless, the window module is not loaded here. UsageError derives from
// std::exception, so its handler has to stand before the general one.
int main(int argc, char** argv) {
  try {
    app::Options options = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::fputs(app::HelpText(), stdout);
      return 0;
    }
    if (!options.headless && !app::LoadWindowModule().hasDisplay()) {
      if (!app::DemoStandsInForWindow(options))
        throw std::runtime_error("cannot open a window: there is no display (add --headless to run without one)");
      std::puts("haunt: no display: running the demo headless");
      // Flushed so that the notice shows before the demo starts, even when stdout is a pipe.
      std::fflush(stdout);
      options.headless = true;
      options.demo = true;
    }
    if (options.headless)
      app::RunHeadless(options);
    else
      app::RunInWindow(options);
    return 0;
  } catch (const app::UsageError& e) {
    std::fprintf(stderr, "haunt: %s\n%s\n", engine::OneLine(e.what()).c_str(), app::kUsageHint);
    return 2;
  } catch (const engine::SceneError& e) {
    std::fprintf(stderr, "haunt: %s\n", engine::OneLine(e.what()).c_str());
    return 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "haunt: %s\n", engine::OneLine(e.what()).c_str());
    return 1;
  }
}
