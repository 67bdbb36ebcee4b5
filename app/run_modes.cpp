#include "app/run_modes.hpp"

#include <iostream>

#include "app/demo.hpp"
#include "app/game_window.hpp"
#include "app/input_recorder.hpp"
#include "app/screenshot.hpp"
#include "app/sdl_lifetime.hpp"
#include "app/session.hpp"
#include "app/state_dump.hpp"

namespace app {

namespace {

// How long a level's end screen stays in the window before the demo moves on.
constexpr double kDemoEndScreenSeconds = 2.5;

void Finish(Session& session) {
  session.world().trace().Flush();
  if (session.options().dumpState) WriteStateDump(session.world(), session.settings(), *session.options().dumpState);
}

void RunDemoHeadless(const Options& options) {
  Session session(options, Progress::Scratch);
  OffscreenPictures pictures;
  const auto dt = static_cast<float>(options.dt);
  DemoHost host;
  host.frame = [&] {
    session.RunFrame(dt);
    return true;
  };
  host.levelEnded = [&](const std::string& stem) {
    pictures.Save(session.world(), options.width, options.height, session.dataDir() / ("demo-" + stem + ".png"));
  };
  RunDemo(session, host, std::cout);
  Finish(session);
}

}  // namespace

void RunHeadless(const Options& options) {
  if (options.demo) {
    RunDemoHeadless(options);
    return;
  }
  Session session(options);
  OffscreenPictures pictures;
  auto shoot = [&] { pictures.Save(session.world(), options.width, options.height, *options.screenshot); };
  session.Start();
  const auto dt = static_cast<float>(options.dt);
  while (!session.RunOver()) {
    session.RunFrame(dt);
    if (session.TakeScreenshotDue(session.RunOver())) shoot();
  }
  if (session.TakeScreenshotDue(true)) shoot();  // a run of no frames
  Finish(session);
}

void RunInWindow(const Options& options) {
  SdlLifetime sdl;
  Session session(options, options.demo ? Progress::Scratch : Progress::Stored);
  {
    WindowSound sound(session.world(), session.assetsRoot());
    // The window opens on a scene ready to play (the demo loads its levels as it goes).
    if (options.record) InputRecorder::Install(session.world(), *options.record, options.force);
    if (!options.demo) session.Start();
    GameWindow window(session, options.demo);
    if (options.demo) {
      DemoHost host;
      host.frame = [&] { return window.Frame(); };
      host.lingerSeconds = kDemoEndScreenSeconds;
      RunDemo(session, host, std::cout);
    } else {
      while (!session.RunOver() && window.Frame()) {
      }
      window.FinishScreenshot();
    }
  }
  Finish(session);
}

bool DemoStandsInForWindow(const Options& o) {
  return o.demo || (!o.scene && !o.input && !o.screenshot && !o.frames && !o.seconds && !o.record);
}

}  // namespace app
