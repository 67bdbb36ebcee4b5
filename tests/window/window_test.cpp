// The real window under Xvfb, driven with xdotool as a player would. CI installs both; a
// machine without them fails here, loudly, rather than skipping the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.hpp"

namespace windowtest {
namespace {

// Mesa's software GLX driver leaks a few bytes that it frees no more once it is unloaded at
// exit, where the leak checker can no longer name it; windowed runs skip that check (the
// headless runs, on EGL, keep it).
const std::string kXvfb =
    "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" timeout 120 xvfb-run -a -s '-screen 0 600x1000x24' ";

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"xvfb-run", "Xvfb", "xdotool"})
      ASSERT_TRUE(Installed(tool)) << "the window tests need " << tool
                                   << " (Debian: apt-get install xvfb xauth xdotool)";
  }
};

TEST_F(WindowTest, AMouseDragUpwardInTheWindowWalksTheSpiritForward) {
  TempFolder dir("drag");
  CommandResult r =
      RunCommand(kXvfb + "sh " + SourceDir() + "/tests/window/drag_in_window.sh " + Haunt() + " --scene " +
                 SourceDir() + "/tests/fixtures/scenes/playground.json --seconds 5 --data-dir " + (dir / "data") +
                 " --dump-state " + (dir / "s.json"));
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const nlohmann::json dump = ReadJson(dir / "s.json");
  nlohmann::json spirit;
  for (const auto& o : dump["objects"])
    if (o["id"] == "spirit") spirit = o;
  ASSERT_TRUE(spirit.is_object());
  // The scene puts it at (0, 0.9, 0); up the screen is forward, +Z.
  const float x = spirit["position"][0], z = spirit["position"][2];
  EXPECT_GT(std::hypot(x, z), 1.f) << spirit.dump();
  EXPECT_GT(z, 1.f) << spirit.dump();
}

// The same flags give the same picture, its size included, in the window and headless.
TEST_F(WindowTest, TheWindowsScreenshotIsTheHeadlessOne) {
  const struct {
    const char* size;
    int width, height;
  } cases[] = {{"", 1080, 1920}, {" --width 540 --height 960", 540, 960}};
  for (const auto& c : cases) {
    TempFolder dir("same");
    const std::string flags = " --scene " + SourceDir() + "/tests/fixtures/scenes/playground.json --input " +
                              SourceDir() + "/tests/fixtures/walkthroughs/playground.json --seconds 3" + c.size +
                              " --screenshot ";
    CommandResult r = RunCommand(kXvfb + Haunt() + flags + (dir / "window.png") + " --data-dir " + (dir / "w"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = RunCommand(Haunt() + " --headless" + flags + (dir / "headless.png") + " --data-dir " + (dir / "h"));
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const Picture window = Picture::Load(dir / "window.png");
    const Picture headless = Picture::Load(dir / "headless.png");
    EXPECT_EQ(window.width, c.width) << c.size;
    EXPECT_EQ(window.height, c.height) << c.size;
    ASSERT_EQ(headless.width, window.width) << c.size;
    ASSERT_EQ(headless.height, window.height) << c.size;
    size_t differing = 0;
    for (size_t i = 0; i < window.rgba.size(); ++i)
      if (std::abs(window.rgba[i] - headless.rgba[i]) > 2) ++differing;
    EXPECT_EQ(differing, 0u) << c.size << ": channels that differ by more than 2";
  }
}

// Given no length, a window run lasts until its picture is written, as long as a headless
// run would (the input script and two seconds more), or until --at.
TEST_F(WindowTest, AWindowScreenshotRunGivenNoLengthEndsOnceThePictureIsWritten) {
  const struct {
    const char* flags;
    int lastFrame;
  } cases[] = {{" --at 0.5", 30}, {" --input " HAUNT_SOURCE_DIR "/tests/fixtures/input_open_door.json", 150}};
  for (const auto& c : cases) {
    TempFolder dir("ends");
    CommandResult r = RunCommand(kXvfb + Haunt() + " --scene " + SourceDir() + "/tests/fixtures/scenes/sandbox.json" +
                                 c.flags + " --screenshot " + (dir / "shot.png") + " --data-dir " + (dir / "data") +
                                 " --dump-state " + (dir / "s.json"));
    ASSERT_EQ(r.exitCode, 0) << c.flags << ": " << r.err;
    EXPECT_GT(Picture::Load(dir / "shot.png").width, 0) << c.flags;
    EXPECT_EQ(ReadJson(dir / "s.json")["frame"], c.lastFrame) << c.flags;
  }
}

// SDL's disk driver writes what the audio device plays to a file, 16-bit stereo at 44.1 kHz
// as the game opens it, in real time. The pig walkthrough's first sound is the capture at 1.6 s.
TEST_F(WindowTest, APlayedLevelsSoundsReachTheAudioDevice) {
  TempFolder dir("sound");
  const CommandResult r =
      RunCommand("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + (dir / "audio.raw") + " " + kXvfb + Haunt() +
                 " --scene pig --input " + SourceDir() +
                 "/assets/walkthroughs/pig.json --seconds 3 --dt 0.0166667 --data-dir " + (dir / "data"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::ifstream in(dir / "audio.raw", std::ios::binary);
  std::vector<int16_t> samples;
  for (int16_t s = 0; in.read(reinterpret_cast<char*>(&s), sizeof s);) samples.push_back(s);
  constexpr size_t kRate = 44100;
  ASSERT_GT(samples.size(), 2 * kRate * 2) << "the device played for the run's 3 s";
  size_t firstLoud = samples.size();
  for (size_t i = 0; i < samples.size() && firstLoud == samples.size(); ++i)
    if (std::abs(samples[i]) > 1000) firstLoud = i;
  ASSERT_LT(firstLoud, samples.size()) << "nothing louder than silence was played";
  // The device opens before the scene loads, so the capture comes later in the file than in the game.
  EXPECT_GT(firstLoud / 2, kRate) << "a sound before the first capture";
}

// --frame-times writes one line a frame, the scene's name, its milliseconds and those of its
// five phases, which add up to it; a file that cannot be written is one line naming it.
TEST_F(WindowTest, FrameTimesAreWrittenOneLineAFrame) {
  TempFolder dir("frametimes");
  const std::string run = "SDL_AUDIODRIVER=dummy " + kXvfb + Haunt() + " --scene " + SourceDir() +
                          "/tests/fixtures/scenes/sandbox.json --frames 30 --data-dir " + (dir / "data");
  CommandResult r = RunCommand(run + " --frame-times " + (dir / "frames.txt"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::ifstream in(dir / "frames.txt");
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    std::istringstream fields(line);
    std::string scene;
    double ms = 0, phase = 0, phases = 0;
    fields >> scene >> ms;
    int phaseCount = 0;
    for (; fields >> phase; ++phaseCount) phases += phase;
    EXPECT_EQ(scene, "Sandbox");
    EXPECT_GT(ms, 0.0);
    EXPECT_EQ(phaseCount, 5) << line;
    EXPECT_NEAR(phases, ms, 0.01) << line;
  }
  EXPECT_EQ(lines, 30);

  r = RunCommand(run + " --frame-times " + (dir / "no/such/folder/frames.txt"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("no/such/folder/frames.txt"), std::string::npos) << r.err;
}

// The window, GL, fonts and sound come from a module beside the executable, loaded only when a
// run draws or plays: a headless run without pictures loads none of their libraries, and an
// executable without its module says so in one line when it needs it.
TEST(WindowModule, LoadsOnlyWhenARunDrawsAndIsMissedInOneLine) {
  TempFolder dir("module");
  const std::string run = Haunt() + " --headless --scene " + SourceDir() +
                          "/tests/fixtures/scenes/sandbox.json --frames 1 --data-dir " + (dir / "data");
  const char* stacks[] = {"libSDL2", "libGL", "libEGL", "libasound", "libpulse", "libfreetype", "libhaunt_window"};
  CommandResult r = RunCommand("LD_DEBUG=libs " + run);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* library : stacks) EXPECT_EQ(r.err.find(library), std::string::npos) << library;
  r = RunCommand("LD_DEBUG=libs " + run + " --screenshot " + (dir / "shot.png"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("libhaunt_window.so"), std::string::npos);

  std::filesystem::copy_file(Haunt(), dir / "haunt");
  std::filesystem::permissions(dir / "haunt", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  r = RunCommand((dir / "haunt") + " --headless --assets " + SourceDir() + "/assets --scene " + SourceDir() +
                 "/tests/fixtures/scenes/sandbox.json --frames 1 --screenshot " + (dir / "shot.png") + " --data-dir " +
                 (dir / "data"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find((dir / "libhaunt_window.so")), std::string::npos) << r.err;
}

}  // namespace
}  // namespace windowtest
