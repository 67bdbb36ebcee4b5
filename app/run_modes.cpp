#include "app/run_modes.hpp"

#include <iostream>

#include "app/demo.hpp"
#include "app/input_recorder.hpp"
#include "app/session.hpp"
#include "app/state_dump.hpp"
#include "app/window_module.hpp"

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
  const WindowModule& module = LoadWindowModule();
  const auto sdl = module.startSdl();
  Session session(options, options.demo ? Progress::Scratch : Progress::Stored);
  {
    const auto sound = module.startSound(session.world(), session.assetsRoot());
    // The window opens on a scene ready to play (the demo loads its levels as it goes).
    if (options.record) InputRecorder::Install(session.world(), *options.record, options.force);
    if (!options.demo) session.Start();
    const std::unique_ptr<PlayWindow> opened = module.openWindow(session, options.demo);
    PlayWindow& window = *opened;
    if (options.demo) {
      DemoHost host;
      host.frame = [&] { return window.Frame(); };
      host.lingerSeconds = kDemoEndScreenSeconds;
      RunDemo(session, host, std::cout);
    } else {
      // The trace is written out frame by frame, so that it can be followed while the window plays.
      while (!session.RunOver() && window.Frame()) session.world().trace().Flush();
      window.FinishScreenshot();
    }
  }
  Finish(session);
}

bool DemoStandsInForWindow(const Options& o) {
  return !o.frameTimes && (o.demo || (!o.scene && !o.input && !o.screenshot && !o.frames && !o.seconds && !o.record));
}

}  // namespace app
