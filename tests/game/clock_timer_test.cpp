/*
 * Loads small JSON scenes into a GameWorld, steps time forward by hand and compares what the clock
 * traced with expected timelines. One object carries the whole chain: ClockTimer writes its time
 * into the text field of Blinking3DText, which puts it on the Text3D mesh when an on-phase begins.
 * A new time can therefore be in the trace well before the mesh shows it, so the tests read the
 * trace or the blinker's field for the clock's own state and the mesh for what is displayed. Exact
 * timelines depend on a frame time that adds up without rounding.
 */
#include "game/gameplay/clock_timer.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/render/text_3d.hpp"
#include "game/gameplay/blinking_3d_text.hpp"
#include "game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::Blinking3DText;
using Gameplay::ClockTimer;

// A frame time that sums exactly, so one-second ticks land on whole frames.
constexpr float kExactFrame = 1.f / 64.f;

// The blinker's own text, 12:34, differs both from the mesh's READY and from the times the tests
// expect, so a clock that never wrote its time would show up. With the default phases the blinker
// stays in its first on-phase for 10 s.
std::string ClockScene(int seconds, bool allowReduce, float onTime = 10.f, float offTime = 1.f) {
  return R"([{"id": "clock", "components": [
      {"type": "Text3D", "text": "READY"},
      {"type": "Gameplay.Blinking3DText", "TextMesh": "@clock", "text": "12:34", "turnOnTime": )" +
         std::to_string(onTime) + R"(, "turnOffTime": )" + std::to_string(offTime) + R"(},
      {"type": "Gameplay.ClockTimer", "text": "@clock", "seconds": )" +
         std::to_string(seconds) + R"(, "allowReduce": )" + (allowReduce ? "true" : "false") + "}]}]";
}

// The clock's trace as "time event text", times from `origin`.
std::vector<std::string> ClockEvents(GameWorld& g, double origin) {
  std::vector<std::string> out;
  for (const Json& e : g.Trace("clock", "clock")) {
    char line[64];
    // The text comes last, so a blanked clock yields a line ending in a space, such as "1.50 hide
    // ", and expected strings must keep that space.
    std::snprintf(line, sizeof line, "%.2f %s %s", e["t"].get<double>() - origin, e["value"].get<std::string>().c_str(),
                  e["text"].get<std::string>().c_str());
    out.push_back(line);
  }
  return out;
}

TEST(ClockTimerTest, ShowsWholeMinutesAndSecondsEachAtLeastTwoDigits) {
  // Minutes are not folded into hours: 3600 s gives 60 minutes and 0 seconds, while 125 s gives 2
  // and 5, padded to 02:05.
  struct Case {
    int seconds;
    const char* shown;
  } cases[] = {{125, "02:05"}, {59, "00:59"}, {3600, "60:00"}, {0, "00:00"}};
  for (const Case& c : cases) {
    GameWorld g;
    g.LoadScene(ClockScene(c.seconds, false));
    g.RunFrames(1);
    EXPECT_EQ(g.Get<Blinking3DText>("clock").text, c.shown) << c.seconds;
    EXPECT_EQ(g.Get<engine::Text3D>("clock").text(), "READY") << "the blinker shows it from its next on-phase";
  }
}

TEST(ClockTimerTest, ASceneSetCountdownRunsToZeroAndStops) {
  GameWorld g;
  g.frameTime = kExactFrame;
  g.LoadScene(ClockScene(3, true));
  // Runs about 3 s past the last expected tick, so a count that went on below zero would add
  // events and fail the comparison.
  g.Run(6);
  const double start = kExactFrame;  // launched before the first frame
  EXPECT_EQ(ClockEvents(g, start),
            (std::vector<std::string>{"0.00 launch 00:03", "1.00 tick 00:02", "2.00 tick 00:01", "3.00 tick 00:00"}));
  EXPECT_EQ(g.Get<Blinking3DText>("clock").text, "00:00");
}

// Starting at zero it still ticks once: the sign comes before the digits.
TEST(ClockTimerTest, ACountdownLaunchedAtZeroTicksOnceBelowIt) {
  GameWorld g;
  g.frameTime = kExactFrame;
  g.LoadScene(ClockScene(0, true));
  // Long enough for a second tick at 2.00; its absence shows that the count ends once it has gone
  // below zero.
  g.Run(3);
  EXPECT_EQ(ClockEvents(g, kExactFrame), (std::vector<std::string>{"0.00 launch 00:00", "1.00 tick 00:-01"}));
}

TEST(ClockTimerTest, LaunchPauseAndHideFollowTheirTimeline) {
  using Call = void (ClockTimer::*)();
  // The time is in seconds from the case's origin. Steps must be listed in ascending order because
  // the loop only runs forward; two steps at the same time are called in list order.
  struct Step {
    double at;
    Call call;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    double until;
    // Each event carries the text after the call. Hiding blanks the text but keeps the count:
    // paused at 00:09, hidden and launched at 4.00, the clock traces an empty text until the tick
    // at 5.00 brings 00:08.
    std::vector<std::string> events;
  } cases[] = {
      {"launching twice restarts the period without doubling the pace",
       {{0, &ClockTimer::Launch}, {0.5, &ClockTimer::Launch}},
       2.75,
       {"0.00 launch 00:10", "0.50 launch 00:10", "1.50 tick 00:09", "2.50 tick 00:08"}},
      {"a launch after a pause goes on from the paused value a full second later",
       {{0, &ClockTimer::Launch}, {3.25, &ClockTimer::Pause}, {8.25, &ClockTimer::Launch}},
       9.5,
       {"0.00 launch 00:10", "1.00 tick 00:09", "2.00 tick 00:08", "3.00 tick 00:07", "3.25 pause 00:07",
        "8.25 launch 00:07", "9.25 tick 00:06"}},
      {"hiding a running clock blanks it until the next tick",
       {{0, &ClockTimer::Launch}, {1.5, &ClockTimer::Hide}},
       2.25,
       {"0.00 launch 00:10", "1.00 tick 00:09", "1.50 hide ", "2.00 tick 00:08"}},
      {"hiding a paused clock keeps it blank until a new launch has ticked",
       {{0, &ClockTimer::Launch}, {1.5, &ClockTimer::Pause}, {1.5, &ClockTimer::Hide}, {4, &ClockTimer::Launch}},
       5.25,
       {"0.00 launch 00:10", "1.00 tick 00:09", "1.50 pause 00:09", "1.50 hide ", "4.00 launch ", "5.00 tick 00:08"}},
  };
  for (const Case& c : cases) {
    GameWorld g;
    g.frameTime = kExactFrame;
    // allowReduce is off so that the clock does not launch itself and the first launch in the
    // trace is the one the case makes.
    g.LoadScene(ClockScene(10, false));
    g.RunFrames(1);  // past Start, which would launch again a clock already launched
    const double origin = g.Now();
    ClockTimer& clock = g.Get<ClockTimer>("clock");
    for (const Step& step : c.steps) {
      // Run takes a duration, so the wanted moment is turned into the time left from now: after a
      // step at 0.5, one at 3.25 runs 2.75 s. Working from the origin keeps errors from adding up
      // over the steps.
      g.Run(origin + step.at - g.Now());
      (clock.*step.call)();
    }
    g.Run(origin + c.until - g.Now());
    EXPECT_EQ(ClockEvents(g, origin), c.events) << c.name;
  }
}

// Each tick is heard beside the clock; once an end screen shows, the next tick pauses the
// count instead, unseen and unheard.
TEST(ClockTimerTest, EachTickIsHeardUntilAnEndScreenShows) {
  GameWorld g;
  g.frameTime = kExactFrame;
  g.LoadScene(R"([{"id": "clock", "components": [
      {"type": "Text3D"}, {"type": "Gameplay.Blinking3DText", "TextMesh": "@clock"},
      {"type": "Gameplay.ClockTimer", "text": "@clock", "seconds": 10, "allowReduce": true,
       "endScreens": ["@win", "@lose"]},
      {"type": "SoundSource", "sound": "tick"}]},
    {"id": "win", "active": false}, {"id": "lose", "active": false}])");
  g.Run(2.5);
  // One of the two end screens is enough. Showing it at about 2.5 does nothing by itself; the tick
  // due at 3.00 finds it and pauses with 00:08 kept.
  g.Find("lose").SetActive(true);
  g.Run(3);
  EXPECT_EQ(ClockEvents(g, kExactFrame),
            (std::vector<std::string>{"0.00 launch 00:10", "1.00 tick 00:09", "2.00 tick 00:08", "3.00 pause 00:08"}));
  // Doubles can be compared exactly here because sums of 1/64 have no rounding error.
  EXPECT_EQ(g.Times("sound", "clock", "tick"), (std::vector<double>{1 + kExactFrame, 2 + kExactFrame}));
}

TEST(ClockTimerTest, TheCountdownEndsWithItsObject) {
  GameWorld g;
  g.LoadScene(ClockScene(10, true));
  g.Run(1.5);
  g.world.Destroy(g.Find("clock"));
  // Room for about three more ticks, which would be traced if the countdown outlived its object.
  g.Run(3);
  EXPECT_EQ(g.Trace("clock").size(), 2u) << "launch and one tick";
}

// The fixture scene and its script: counting down, paused, hidden, launched again.
TEST(ClockTimerTest, TheFixtureClockPausesHidesAndComesBack) {
  GameWorld g;
  const fs::path fixtures = fs::path(HAUNT_SOURCE_DIR) / "tests" / "fixtures";
  g.LoadSceneFile(fixtures / "scenes" / "clock.json");
  g.FeedWalkthrough(fixtures / "input_clock.json");
  const engine::Text3D& mesh = g.Get<engine::Text3D>("clock");
  // Hidden at 4.5, blank from the blinker's next on-phase (about 5) until the tick at 7.5.
  g.Run(5.4);
  // Starts true and is and-ed with every sampled frame, so a single frame with text fails the
  // check; the flag for coming back is or-ed, so one matching frame is enough.
  bool blank = true;
  while (g.Now() < 7.5) g.RunFrames(1), blank = blank && mesh.text().empty();
  EXPECT_TRUE(blank) << "hidden until the next tick";
  bool back = false;
  while (g.Now() < 8.45) g.RunFrames(1), back = back || mesh.text() == "00:06";
  EXPECT_TRUE(back) << "back from the blinker's next on-phase";
  // The origin is 0, so these are times since the scene began, the launch falling in the first
  // frame.
  EXPECT_EQ(ClockEvents(g, 0),
            (std::vector<std::string>{"0.02 launch 00:10", "1.02 tick 00:09", "2.02 tick 00:08", "3.02 tick 00:07",
                                      "3.50 pause 00:07", "4.50 hide ", "6.50 launch ", "7.50 tick 00:06"}));
}

// Samples the 3D text before the first frame and after each one; returns the frames at
// which it changed.
TEST(Blinking3DTextTest, AlternatesPhasesAndDropsEachFramesOvershoot) {
  struct Case {
    float frameTime;
    int frames;
    std::vector<int> switches;
  } cases[] = {
      // 0.5 s on = 32 frames, 0.25 s off = 16 frames.
      {kExactFrame, 128, {32, 48, 80, 96, 128}},
      // 0.3, 0.1, -0.1: off at frame 3 with a fresh 0.25, not 0.15; on at 5; off at 8.
      {0.2f, 13, {3, 5, 8, 10, 13}},
  };
  for (const Case& c : cases) {
    GameWorld g;
    g.frameTime = c.frameTime;
    g.LoadScene(ClockScene(10, false, 0.5f, 0.25f));
    const engine::Text3D& mesh = g.Get<engine::Text3D>("clock");
    // Entry 0 is the text before the first frame, which makes an index into this list equal to the
    // frame number; the lookups by switch frame below depend on it.
    std::vector<std::string> shown{mesh.text()};
    std::vector<int> switches;
    for (int frame = 1; frame <= c.frames; ++frame) {
      g.RunFrames(1);
      if (mesh.text() != shown.back()) switches.push_back(frame);
      shown.push_back(mesh.text());
    }
    EXPECT_EQ(switches, c.switches) << c.frameTime;
    EXPECT_EQ(shown.front(), "READY") << "the first on-phase shows the scene's own content";
    // The first switch begins an off-phase, which empties the mesh, and the second begins the next
    // on-phase, which brings in the blinker's current text.
    EXPECT_EQ(shown[c.switches[0]], "");
    EXPECT_EQ(shown[c.switches[1]], "00:10") << "the clock's time, written before the first frame";
  }
}

}  // namespace
}  // namespace game::testing
