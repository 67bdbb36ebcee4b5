// haunt: play in a window, or run headless for tests and demos (see README).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/session.hpp"
#include "engine/scene/registry.hpp"

int main(int argc, char** argv) {
  try {
    app::Options options = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::fputs(app::UsageText(), stdout);
      return 0;
    }
    if (!options.headless) throw app::UsageError("the window is not built yet: use --headless");
    app::Session session(options);
    session.Start();
    session.RunHeadless();
    if (options.dumpState) session.WriteStateDump(*options.dumpState);
    return 0;
  } catch (const app::UsageError& e) {
    std::fprintf(stderr, "haunt: %s\n%s", e.what(), app::UsageText());
    return 2;
  } catch (const engine::SceneError& e) {
    std::fprintf(stderr, "haunt: %s\n", e.what());
    return 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "haunt: %s\n", e.what());
    return 1;
  }
}
