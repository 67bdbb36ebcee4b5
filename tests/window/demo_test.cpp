/*
 * Runs the game as a child process and judges it from outside, by exit code, printed text and the
 * files it leaves. Each test has a temporary data folder of its own, so no stored progress carries
 * over between them. A window that can't open exits with 1, while flags that clash exit with 2.
 */
#include <gtest/gtest.h>

#include "run_command.hpp"

namespace windowtest {
namespace {

// Put before a command, this removes both display variables for that child alone, so the
// no-display tests also work on a desktop.
const std::string kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY ";

// Without a newline, find gives npos and substr returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(DemoTest, HeadlessDemoWinsTheFirstLevelWritesItsEndScreenAndLeavesTheStoredProgressAlone) {
  TempFolder dir("demo");
  const std::string data = dir / "data";
  CommandResult r = RunCommand(Haunt() + " --demo --headless --data-dir " + data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // rfind with position 0 can match only at the start, so this is a prefix test; what follows the
  // coins is left open.
  EXPECT_EQ(FirstLine(r.out).rfind("level 1 Green light: win, 500 coins, ", 0), 0u) << r.out;
  const Picture end = Picture::Load(data + "/demo-green_light.png");
  EXPECT_EQ(end.width, 1080);
  EXPECT_EQ(end.height, 1920);

  // The demo plays on progress of its own: the player's coins are still none.
  r = RunCommand(Haunt() + " --headless --frames 1 --data-dir " + data + " --dump-state " + (dir / "s.json"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadJson(dir / "s.json")["coins"], 0);
}

TEST(DemoTest, WithNoDisplayHauntSaysSoAndRunsTheDemoHeadless) {
  TempFolder dir("nodisplay");
  const std::string data = dir / "data";
  CommandResult r = RunCommand(kNoDisplay + Haunt() + " --data-dir " + data + " --width 270 --height 480");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(FirstLine(r.out), "haunt: no display: running the demo headless");
  // The leading newline requires the result to begin a line of its own after the notice.
  EXPECT_NE(r.out.find("\nlevel 1 Green light: win, "), std::string::npos) << r.out;
  EXPECT_EQ(Picture::Load(data + "/demo-green_light.png").width, 270);
}

TEST(DemoTest, AWindowRunItsFlagsAskForFailsWithNoDisplay) {
  TempFolder dir("nowindow");
  CommandResult r = RunCommand(kNoDisplay + Haunt() + " --data-dir " + (dir / "data") + " --scene green_light");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "haunt: cannot open a window: there is no display (add --headless to run without one)\n");
}

TEST(DemoTest, DemoRefusesFlagsThatWouldChooseForIt) {
  TempFolder dir("clash");
  // Pairs the arguments to add with the flag name the error message must quote.
  const std::pair<std::string, std::string> cases[] = {
      {"--scene green_light", "--scene"},
      {"--input x.json", "--input"},
      {"--seconds 3", "--seconds"},
      {"--screenshot x.png", "--screenshot"},
  };
  for (const auto& [flags, flag] : cases) {
    CommandResult r = RunCommand(Haunt() + " --demo --headless --data-dir " + (dir / "data") + " " + flags);
    EXPECT_EQ(r.exitCode, 2) << flags;
    EXPECT_EQ(FirstLine(r.err), "haunt: --demo plays every level by itself: " + flag + " does not go with it");
  }
}

}  // namespace
}  // namespace windowtest
