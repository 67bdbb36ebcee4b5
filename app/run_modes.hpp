#pragma once
// The ways haunt runs, each from start to the state dump.
#include "app/options.hpp"

namespace app {

// No window, at the fixed --dt: the game from --scene (or scene 0) for the run's length, or
// the demo. Pictures (the --screenshot, the demo's end screens as demo-<scene>.png in the
// data folder) are drawn offscreen with software GL.
void RunHeadless(const Options& options);

// In a window at the real frame time (the fixed --dt with --screenshot or --dt): the game,
// or the demo played visibly, kept in the --record file. Until the player quits, or
// --frames / --seconds.
void RunInWindow(const Options& options);

// Whether haunt, asked for a window on a machine with none, shows the headless demo instead:
// a plain `haunt` or `haunt --demo`; a run its flags ask for (a scene, input, a screenshot,
// a length, a recording) fails instead.
bool DemoStandsInForWindow(const Options& options);

}  // namespace app
