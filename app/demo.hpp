#pragma once
// The demo: every level of the scene list played by its walkthrough
// (assets/walkthroughs/<scene file stem>.json), one after the other, one line per level.
#include <functional>
#include <ostream>
#include <string>

namespace app {

class Session;

// What runs the demo's frames: the window (visibly, at the real frame time) or nothing at
// all (headless, at the fixed --dt).
struct DemoHost {
  // Runs one frame; false when the player quit.
  std::function<bool()> frame;
  // The level's last frame is in the world (its win or lose screen, if it got there).
  std::function<void(const std::string& sceneStem)> levelEnded;
  // How long the end screen stays before the next level.
  double lingerSeconds = 0;
};

// Plays the levels (scene 2 to the last) and prints `level 1 Playground: win, 100 coins, 7 s`
// for each to `out`. False when the player quit before the end.
bool RunDemo(Session& session, const DemoHost& host, std::ostream& out);

}  // namespace app
